#include "plot/sticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Spctool::Plot::AxisMap;
using Spctool::Plot::DevicePoint;
using Spctool::Plot::StickOutline;

TEST(StickOutline, StandsOneStickPerColumnFromTheBaseline) {
    // x to 10 x, y to 100 - y: the baseline 0 at row 100.
    const std::vector<double> x{1.0, 2.0, 2.04, 2.02, 3.0, 4.0, 5.0};
    const std::vector<double> y{5.0, 3.0, 8.0, -4.0, NAN, 0.0, -2.0};
    const auto sticks = StickOutline(x, y, AxisMap{0, 10}, AxisMap{100, -1}, 0);
    // Column 10: 5 up. Column 20: 3, 8 and -4 merged into 8 up (at the tallest's x) and 4 down. The NaN
    // and the zero stand no stick; column 50: 2 down.
    const std::vector<std::vector<DevicePoint>> expected{
        {{10, 100}, {10, 95}}, {{20.4, 100}, {20.4, 92}}, {{20.4, 100}, {20.4, 104}}, {{50, 100}, {50, 102}}};
    ASSERT_EQ(sticks.size(), expected.size());
    for (std::size_t i = 0; i < sticks.size(); ++i) {
        ASSERT_EQ(sticks[i].size(), 2u) << i;
        for (std::size_t j = 0; j < 2; ++j) {
            EXPECT_NEAR(sticks[i][j].x, expected[i][j].x, 1e-9) << i;
            EXPECT_NEAR(sticks[i][j].y, expected[i][j].y, 1e-9) << i;
        }
    }
}

} // namespace
