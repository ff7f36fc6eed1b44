/*
 * Measures how far X values stray from the straight line between the first and the last value, and
 * refuses uneven X for format 0 with that measure. The deviation is computed once to decide and
 * again, only on refusal, to word the error with the worst point.
 */
#include "evenspacing.h"

#include "usererror.h"

#include <cmath>
#include <cstdio>

namespace Spctool {

SpacingDeviation EvenSpacingDeviation(std::span<const double> x) {
    SpacingDeviation deviation;
    // With fewer than three values only the ends exist, and they define the line, so the deviation
    // stays 0 at index 0.
    if (x.size() < 3) {
        return deviation;
    }
    // The step comes from the ends alone; for x = {0, 1, 3, 4} it is 4/3, so point 1 belongs at
    // 1.333 and lies 0.333 away.
    const double step = (x.back() - x.front()) / static_cast<double>(x.size() - 1);
    for (std::size_t k = 1; k + 1 < x.size(); ++k) {
        const double distance = std::abs(x[k] - (x.front() + static_cast<double>(k) * step));
        // The comparison is strict, so among equal distances the earliest index is kept.
        if (distance > deviation.largest) {
            deviation = {distance, k};
        }
    }
    return deviation;
}

bool EvenlySpaced(std::span<const double> x) {
    if (x.size() < 3) {
        return true;
    }
    // The absolute value lets descending X pass; with all values equal the step is 0 and only an
    // exact match passes.
    const double step = std::abs(x.back() - x.front()) / static_cast<double>(x.size() - 1);
    return EvenSpacingDeviation(x).largest <= step * 1e-6;
}

void RequireEvenlySpaced(const std::string& input, std::span<const double> x) {
    if (EvenlySpaced(x)) {
        return;
    }
    const SpacingDeviation deviation = EvenSpacingDeviation(x);
    // snprintf cuts the message to fit rather than overrunning the buffer.
    char text[160];
    std::snprintf(text, sizeof(text), "point %zu (x = %.10g) lies %.6g from its evenly spaced place",
                  deviation.index, x[deviation.index], deviation.largest);
    throw UserError(input + ": its X values are not evenly spaced (" + text +
                    "); --format 0 keeps only the first and the last; use --format 1 or 2, or --uneven to "
                    "write them evenly spaced all the same");
}

} // namespace Spctool
