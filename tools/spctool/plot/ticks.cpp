/*
 * Chooses axis tick values and writes their labels. RoundTicks uses steps of 1, 2 or 5 times a
 * power of ten, coarsening while there are too many ticks and refining while there are too few.
 * LogTicks tries powers of ten, then their multiples by 1, 2 and 5, then by every digit, and falls
 * back to RoundTicks. TickLabels writes all ticks with one shared number of decimals, or in
 * exponent notation when values are large or need many decimals. Relative tolerances of about 1e-9
 * keep rounding residue from adding or dropping a tick.
 */
#include "plot/ticks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Spctool::Plot {

namespace {

// The smallest step of the form 1, 2 or 5 times a power of ten that is at least raw.
double RoundStep(double raw) {
    // For raw 0.37 the power is 0.1; factors 1 and 2 fall short, so 5 gives 0.5. Shrinking raw
    // slightly keeps 2.0000000001 at 2 rather than 5.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : std::array{1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= raw * (1 - 1e-9)) {
            return factor * power;
        }
    }
    return 10 * power;
}

// The largest step of that form below step.
double SmallerStep(double step) {
    // 5e-3 gives 2e-3, 2e-3 gives 1e-3, and 1e-3 gives 5e-4. The 1e-9 counts a step such as
    // 0.09999999999 as in the decade of 0.1, giving 0.05.
    const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double factor = step / power;
    return factor > 4 ? 2 * power : factor > 1.5 ? power : power / 2;
}

std::vector<double> MultiplesOf(double step, double low, double high) {
    std::vector<double> ticks;
    // The tolerance keeps an end that is a multiple up to rounding: for low 0.3 and step 0.1, 0.3
    // / 0.1 is 2.9999999999999996, yet first is 3.
    const double first = std::ceil(low / step - 1e-9);
    const double last = std::floor(high / step + 1e-9);
    for (double k = first; k <= last; ++k) {
        // Zero stays zero, not a rounding residue such as 1e-17.
        const double value = k * step;
        ticks.push_back(std::abs(value) < step * 1e-9 ? 0.0 : value);
    }
    return ticks;
}

// The multiples of the powers of ten in [low, high] by the factors given.
std::vector<double> DecadeMultiples(double low, double high, std::span<const double> factors, int stride) {
    std::vector<double> ticks;
    // Exponents cover the decades of the range. Stride keeps only exponents divisible by it, and
    // the double modulo handles negative ones: -3 with stride 2 gives 1, so 10^-3 is skipped.
    const int first = static_cast<int>(std::floor(std::log10(low)));
    const int last = static_cast<int>(std::ceil(std::log10(high)));
    for (int exponent = first; exponent <= last; ++exponent) {
        if ((exponent % stride + stride) % stride != 0) {
            continue;
        }
        const double power = std::pow(10.0, exponent);
        for (const double factor : factors) {
            const double value = factor * power;
            if (value >= low * (1 - 1e-9) && value <= high * (1 + 1e-9)) {
                ticks.push_back(value);
            }
        }
    }
    return ticks;
}

// The fewest decimals that write the value to within tolerance.
int DecimalsOf(double value, double tolerance) {
    // Stops at 15 decimals, so a value that no shorter decimal writes within tolerance ends there.
    int decimals = 0;
    while (decimals < 15) {
        const double scale = std::pow(10.0, decimals);
        if (std::abs(std::round(value * scale) / scale - value) <= tolerance) {
            break;
        }
        ++decimals;
    }
    return decimals;
}

std::string Formatted(const char* format, int digits, double value) {
    char text[48];
    std::snprintf(text, sizeof(text), format, digits, value);
    return text;
}

} // namespace

std::vector<double> RoundTicks(double low, double high, int fewest, int most) {
    most = std::max(most, 2);
    fewest = std::max(fewest, 1);
    // Dividing into most + 1 intervals and rounding up aims at no more than most ticks. For 0 to
    // 10 with most 5: 10 / 6 rounds up to 2, giving six ticks, so the loop below moves to 5,
    // giving 0, 5, 10.
    double step = RoundStep((high - low) / (most + 1));
    std::vector<double> ticks = MultiplesOf(step, low, high);
    // The factor 1.01 makes RoundStep return the next larger round step rather than the same one.
    while (std::ssize(ticks) > most) {
        step = RoundStep(step * 1.01);
        ticks = MultiplesOf(step, low, high);
    }
    while (std::ssize(ticks) < fewest) {
        step = SmallerStep(step);
        ticks = MultiplesOf(step, low, high);
    }
    return ticks;
}

std::vector<double> LogTicks(double low, double high, int fewest, int most) {
    most = std::max(most, 2);
    int stride = 1;
    std::vector<double> ticks = DecadeMultiples(low, high, std::array{1.0}, stride);
    while (std::ssize(ticks) > most) {
        ++stride;
        ticks = DecadeMultiples(low, high, std::array{1.0}, stride);
    }
    if (std::ssize(ticks) >= fewest) {
        return ticks;
    }
    // Too few whole powers: 20 to 900 holds only 100, so the multiples by 1, 2 and 5 give 20, 50,
    // 100, 200, 500.
    ticks = DecadeMultiples(low, high, std::array{1.0, 2.0, 5.0}, 1);
    if (std::ssize(ticks) >= fewest) {
        return ticks;
    }
    ticks = DecadeMultiples(low, high, std::array{1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0}, 1);
    // Only this try also checks most, since nine multiples per decade can overshoot it; failing
    // both bounds, linear round ticks are used.
    if (std::ssize(ticks) >= fewest && std::ssize(ticks) <= most) {
        return ticks;
    }
    return RoundTicks(low, high, fewest, most);
}

std::vector<std::string> TickLabels(std::span<const double> ticks) {
    double largest = 0;
    double smallest = INFINITY;
    for (const double tick : ticks) {
        largest = std::max(largest, std::abs(tick));
        if (tick != 0) {
            smallest = std::min(smallest, std::abs(tick));
        }
    }
    int decimals = 0;
    for (const double tick : ticks) {
        // The tolerance scales with the tick but is never below that of the smallest nonzero tick,
        // so a tick at or near zero asks no more decimals than its neighbours. If every tick is 0,
        // smallest stays infinite and no decimals are used.
        decimals = std::max(decimals, DecimalsOf(tick, std::max(std::abs(tick), smallest) * 1e-9));
    }
    std::vector<std::string> labels;
    // Ticks 0, 0.00002 and 0.00004 need 5 decimals, so they are written as 0e+00, 2e-05 and 4e-05,
    // since the mantissas 2 and 4 need no digits after the point.
    if (largest >= 1e6 || decimals > 4) {
        int digits = 0;
        for (const double tick : ticks) {
            if (tick != 0) {
                // The 1e-12 keeps an exact power such as 1000, whose log10 may come out a hair
                // below 3, from getting the mantissa 10.
                const double mantissa = tick / std::pow(10.0, std::floor(std::log10(std::abs(tick)) + 1e-12));
                digits = std::max(digits, DecimalsOf(mantissa, std::abs(mantissa) * 1e-9));
            }
        }
        for (const double tick : ticks) {
            labels.push_back(Formatted("%.*e", digits, tick));
        }
    } else {
        for (const double tick : ticks) {
            labels.push_back(Formatted("%.*f", decimals, tick));
        }
    }
    return labels;
}

} // namespace Spctool::Plot
