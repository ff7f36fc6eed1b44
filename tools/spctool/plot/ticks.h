// Round tick values for a chart axis, and their labels.
#pragma once

#include <string>
#include <vector>

namespace Spctool::Plot {

// The multiples of a step of 1, 2 or 5 times a power of ten that lie in [low, high], with the smallest
// such step that gives at most `most` of them. low < high.
std::vector<double> RoundTicks(double low, double high, int most);

// The label of a tick: as many decimals as the step between ticks needs, no more; an exponent for values
// of a million and more or steps below a ten-thousandth.
std::string TickLabel(double value, double step);

} // namespace Spctool::Plot
