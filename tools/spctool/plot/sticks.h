// Spectra whose X is discrete (mass spectra) as sticks: a vertical line from the baseline to each value.
#pragma once

#include "plot/decimate.h"

#include <span>
#include <vector>

namespace Spctool::Plot {

// One stick of two points, baseline first, for each point with finite x and y; sticks that fall in one
// pixel column (their device x rounded) are merged into the tallest above the baseline and the deepest
// below it, so that a spectrum of a million masses draws as a few sticks per column. x and y are of the
// same length.
std::vector<std::vector<DevicePoint>> StickOutline(std::span<const double> x, std::span<const double> y,
                                                   AxisMap xMap, AxisMap yMap, double baseline);

} // namespace Spctool::Plot
