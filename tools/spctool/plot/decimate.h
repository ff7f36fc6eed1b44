// A line as many points as a pixel can show: within one pixel column only the first, lowest, highest and
// last point of a run matter to the picture, so a spectrum of a million points draws as a few per column.
#pragma once

#include <span>
#include <vector>

namespace Spctool::Plot {

struct DevicePoint {
    double x = 0;
    double y = 0;
};

// value -> offset + scale * value.
struct AxisMap {
    double offset = 0;
    double scale = 1;
    double operator()(double value) const noexcept { return offset + scale * value; }
};

// The points (x[i], y[i]) in device units, in their order, as polylines: a point with a value that is not
// finite ends one; runs of more than four points within one pixel column keep their first, lowest, highest
// and last point. x and y are of the same length.
std::vector<std::vector<DevicePoint>> PixelOutline(std::span<const double> x, std::span<const double> y,
                                                   AxisMap xMap, AxisMap yMap);

} // namespace Spctool::Plot
