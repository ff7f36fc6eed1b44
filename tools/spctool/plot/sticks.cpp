#include "plot/sticks.h"

#include <cmath>
#include <cstddef>
#include <map>

namespace Spctool::Plot {

namespace {

struct Column {
    double x = 0;
    // Device rows of the furthest point above the baseline (smaller rows) and below it.
    double up = 0;
    double down = 0;
};

} // namespace

std::vector<std::vector<DevicePoint>> StickOutline(std::span<const double> x, std::span<const double> y,
                                                   AxisMap xMap, AxisMap yMap, double baseline) {
    const double base = yMap(baseline);
    std::map<long long, Column> columns;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double column = xMap(x[i]);
        const double row = yMap(y[i]);
        // Far outside any picture: neither drawn nor a column key that overflows.
        if (!std::isfinite(column) || !std::isfinite(row) || std::abs(column) > 1e9) {
            continue;
        }
        const auto [entry, added] = columns.try_emplace(std::llround(column), Column{column, base, base});
        Column& merged = entry->second;
        if (row < merged.up) {
            merged.up = row;
            merged.x = column;
        }
        if (row > merged.down) {
            merged.down = row;
        }
    }
    std::vector<std::vector<DevicePoint>> sticks;
    for (const auto& [key, column] : columns) {
        if (column.up < base) {
            sticks.push_back({{column.x, base}, {column.x, column.up}});
        }
        if (column.down > base) {
            sticks.push_back({{column.x, base}, {column.x, column.down}});
        }
    }
    return sticks;
}

} // namespace Spctool::Plot
