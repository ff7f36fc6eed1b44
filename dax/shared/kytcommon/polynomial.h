// Evaluation of the calibration polynomials of a spectrometer (pixel to wavelength and back).
#pragma once

#include <span>

namespace Tavrin::Kyt::Common {

// Coefficients from the constant term upwards, by Horner's rule; no coefficients give 0.0.
inline double EvaluatePolynomial(std::span<const double> coefficients, double x) noexcept {
    double result = 0.0;
    for (auto coefficient = coefficients.rbegin(); coefficient != coefficients.rend(); ++coefficient) {
        result = result * x + *coefficient;
    }
    return result;
}

} // namespace Tavrin::Kyt::Common
