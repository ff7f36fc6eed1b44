// Evaluation of the calibration polynomials of a spectrometer (pixel to wavelength and back).
#pragma once

#include <cstddef>
#include <span>

namespace Tavrin::Kyt::Common {

// Coefficients from the constant term upwards, by Horner's rule; no coefficients give 0.0.
inline double EvaluatePolynomial(std::span<const double> coefficients, double x) noexcept {
    if (coefficients.empty()) {
        return 0.0;
    }
    std::size_t degree = coefficients.size() - 1;
    double result = coefficients[degree];
    while (degree > 0) {
        result = result * x + coefficients[--degree];
    }
    return result;
}

} // namespace Tavrin::Kyt::Common
