// Round tick values for a chart axis, linear or logarithmic, and their labels.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace Spctool::Plot {

// The multiples of a step of 1, 2 or 5 times a power of ten that lie in [low, high]: with the smallest such
// step that gives at most `most` of them, or, when that gives fewer than `fewest`, the largest step that
// gives at least `fewest`. low < high.
std::vector<double> RoundTicks(double low, double high, int fewest, int most);

// Ticks of a logarithmic axis over [low, high], 0 < low < high: powers of ten (every k-th when more than
// `most`); when they are fewer than `fewest`, 1, 2 and 5 times them, then 1 to 9 times them, and for spans
// shorter than that the round ticks of a linear axis.
std::vector<double> LogTicks(double low, double high, int fewest, int most);

// The labels of one axis's ticks in one number format: as many decimals as the tick that needs most, or,
// for values of a million and more or ticks that need more than four decimals, all with an exponent and
// as many digits as the tick that needs most.
std::vector<std::string> TickLabels(std::span<const double> ticks);

} // namespace Spctool::Plot
