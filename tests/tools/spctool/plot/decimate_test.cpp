#include "plot/decimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Spctool::Plot::AxisMap;
using Spctool::Plot::PixelOutline;

std::vector<std::pair<double, double>> Points(const std::vector<Spctool::Plot::DevicePoint>& line) {
    std::vector<std::pair<double, double>> points;
    for (const auto& point : line) {
        points.emplace_back(point.x, point.y);
    }
    return points;
}

TEST(PixelOutline, KeepsFirstLowestHighestAndLastOfAColumn) {
    // Ten points in column 0 (x 0.0 to 0.9), then two in column 1; y mapped upside down.
    const std::vector<double> x{0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.5};
    const std::vector<double> y{5, 7, 9, 2, 8, 1, 6, 4, 3, 5, 6, 7};
    const auto lines = PixelOutline(x, y, AxisMap{0, 1}, AxisMap{10, -1});
    ASSERT_EQ(lines.size(), 1u);
    // The device y of the lowest value (1, at x 0.5) is the largest, 9; of the highest (9, at 0.2) 1.
    const std::vector<std::pair<double, double>> expected{{0.0, 5}, {0.2, 1}, {0.5, 9},
                                                          {0.9, 5}, {1.0, 4}, {1.5, 3}};
    EXPECT_EQ(Points(lines[0]), expected);
}

TEST(PixelOutline, ShortRunsStayWholeAndValuesThatAreNotFiniteBreakTheLine) {
    const std::vector<double> x{0, 1, 2, 3, 4, 5};
    const std::vector<double> y{1, 2, NAN, 4, INFINITY, 6};
    const auto lines = PixelOutline(x, y, AxisMap{10, 2}, AxisMap{0, 1});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Points(lines[0]), (std::vector<std::pair<double, double>>{{10, 1}, {12, 2}}));
    EXPECT_EQ(Points(lines[1]), (std::vector<std::pair<double, double>>{{16, 4}}));
    EXPECT_EQ(Points(lines[2]), (std::vector<std::pair<double, double>>{{20, 6}}));
}

} // namespace
