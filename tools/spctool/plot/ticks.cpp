#include "plot/ticks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace Spctool::Plot {

namespace {

// The smallest step of the form 1, 2 or 5 times a power of ten that is at least raw.
double RoundStep(double raw) {
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : std::array{1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= raw * (1 - 1e-9)) {
            return factor * power;
        }
    }
    return 10 * power;
}

} // namespace

std::vector<double> RoundTicks(double low, double high, int most) {
    most = std::max(most, 2);
    double step = RoundStep((high - low) / (most + 1));
    std::vector<double> ticks;
    for (;;) {
        ticks.clear();
        const double first = std::ceil(low / step - 1e-9);
        const double last = std::floor(high / step + 1e-9);
        for (double k = first; k <= last; ++k) {
            // Zero stays zero, not a rounding residue such as 1e-17.
            const double value = k * step;
            ticks.push_back(std::abs(value) < step * 1e-9 ? 0.0 : value);
        }
        if (std::ssize(ticks) <= most) {
            return ticks;
        }
        step = RoundStep(step * 1.01);
    }
}

std::string TickLabel(double value, double step) {
    char text[48];
    const double magnitude = std::max(std::abs(value), step);
    if (magnitude >= 1e6 || step < 1e-4) {
        const int digits = std::max(0, static_cast<int>(std::floor(std::log10(magnitude) + 1e-9)) -
                                           static_cast<int>(std::floor(std::log10(step) + 1e-9)));
        std::snprintf(text, sizeof(text), "%.*e", std::min(digits, 15), value);
    } else {
        const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
        std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    }
    return text;
}

} // namespace Spctool::Plot
