#include "plot/decimate.h"

#include <algorithm>
#include <cmath>

namespace Spctool::Plot {

namespace {

// Cuts a run of more than four points of one pixel column, the last of the line from index `first` on, to
// its first, lowest, highest and last point.
void CutLongRun(std::vector<DevicePoint>& line, std::size_t first) {
    const auto run = line.begin() + static_cast<std::ptrdiff_t>(first);
    const auto [lowest, highest] = std::minmax_element(
        run + 1, line.end() - 1, [](const DevicePoint& a, const DevicePoint& b) { return a.y < b.y; });
    const DevicePoint low = *lowest;
    const DevicePoint high = *highest;
    const DevicePoint last = line.back();
    run[1] = lowest < highest ? low : high;
    run[2] = lowest < highest ? high : low;
    run[3] = last;
    line.resize(first + 4);
}

// Most runs are short: the test stays inline, the cut does not.
void CutRun(std::vector<DevicePoint>& line, std::size_t first) {
    if (line.size() - first > 4) {
        CutLongRun(line, first);
    }
}

} // namespace

std::vector<std::vector<DevicePoint>> PixelOutline(std::span<const double> x, std::span<const double> y,
                                                   AxisMap xMap, AxisMap yMap) {
    std::vector<std::vector<DevicePoint>> lines;
    std::vector<DevicePoint> line;
    std::size_t runFirst = 0;
    double runColumn = NAN;
    const auto endLine = [&] {
        CutRun(line, runFirst);
        if (!line.empty()) {
            lines.push_back(std::move(line));
            line.clear();
        }
        runFirst = 0;
        runColumn = NAN;
    };
    const std::size_t count = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < count; ++i) {
        const DevicePoint point{xMap(x[i]), yMap(y[i])};
        if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
            endLine();
            continue;
        }
        const double column = std::floor(point.x);
        if (column != runColumn) {
            CutRun(line, runFirst);
            runFirst = line.size();
            runColumn = column;
        }
        line.push_back(point);
    }
    endLine();
    return lines;
}

} // namespace Spctool::Plot
