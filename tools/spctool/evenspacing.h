// Whether X values are evenly spaced, as a file of evenly spaced X (format 0) stores them: only the first
// and the last value are kept, so that any other spacing would change the data without a word.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace Spctool {

struct SpacingDeviation {
    // The largest distance of a value from its evenly spaced place, and the index of that value.
    double largest = 0.0;
    std::size_t index = 0;
};

SpacingDeviation EvenSpacingDeviation(std::span<const double> x);

// Whether the deviation is more than rounding: a millionth of the step between the values.
bool EvenlySpaced(std::span<const double> x);

// Raises UserError naming input and the largest deviation when x is not evenly spaced.
void RequireEvenlySpaced(const std::string& input, std::span<const double> x);

// The help of the option that writes uneven X as evenly spaced all the same.
inline constexpr const char* c_unevenHelp =
    "With --format 0, write X values that are not evenly spaced as evenly spaced from the first to the "
    "last (without it such input is refused with its largest deviation)";

} // namespace Spctool
