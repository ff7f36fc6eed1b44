#include "plot/decimate.h"

#include <algorithm>
#include <cmath>

namespace Spctool::Plot {

namespace {

// Appends a run of points of one pixel column: whole when short, else first, lowest, highest and last.
void AppendRun(std::vector<DevicePoint>& line, std::span<const DevicePoint> run) {
    if (run.size() <= 4) {
        line.insert(line.end(), run.begin(), run.end());
        return;
    }
    const auto [lowest, highest] = std::minmax_element(
        run.begin() + 1, run.end() - 1, [](const DevicePoint& a, const DevicePoint& b) { return a.y < b.y; });
    line.push_back(run.front());
    if (lowest < highest) {
        line.push_back(*lowest);
        line.push_back(*highest);
    } else {
        line.push_back(*highest);
        line.push_back(*lowest);
    }
    line.push_back(run.back());
}

} // namespace

std::vector<std::vector<DevicePoint>> PixelOutline(std::span<const double> x, std::span<const double> y,
                                                   AxisMap xMap, AxisMap yMap) {
    std::vector<std::vector<DevicePoint>> lines;
    std::vector<DevicePoint> line;
    std::vector<DevicePoint> run;
    double runColumn = NAN;
    const auto endRun = [&] {
        AppendRun(line, run);
        run.clear();
    };
    const auto endLine = [&] {
        endRun();
        if (!line.empty()) {
            lines.push_back(std::move(line));
            line.clear();
        }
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
            endRun();
            runColumn = column;
        }
        run.push_back(point);
    }
    endLine();
    return lines;
}

} // namespace Spctool::Plot
