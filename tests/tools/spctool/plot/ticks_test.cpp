#include "plot/ticks.h"

#include <gtest/gtest.h>

namespace {

using Spctool::Plot::RoundTicks;
using Spctool::Plot::TickLabel;

struct TickCase {
    double low;
    double high;
    int most;
    std::vector<double> ticks;
};

TEST(RoundTicks, AreMultiplesOfOneTwoOrFiveTimesAPowerOfTen) {
    const TickCase cases[] = {
        {850, 1650, 10, {900, 1000, 1100, 1200, 1300, 1400, 1500, 1600}},
        {850, 1650, 7, {1000, 1200, 1400, 1600}},
        {850, 1650, 3, {1000, 1500}},
        {-5, 105, 9, {0, 20, 40, 60, 80, 100}},
        {0.013, 0.0171, 6, {0.013, 0.014, 0.015, 0.016, 0.017}},
        {-0.35, 0.35, 3, {-0.2, 0, 0.2}},
    };
    for (const TickCase& c : cases) {
        const auto ticks = RoundTicks(c.low, c.high, c.most);
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.low << " to " << c.high;
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            EXPECT_NEAR(ticks[i], c.ticks[i], 1e-12) << c.low << " to " << c.high;
        }
    }
}

TEST(TickLabel, HasTheDecimalsOfItsStep) {
    EXPECT_EQ(TickLabel(1200, 200), "1200");
    EXPECT_EQ(TickLabel(0.2, 0.1), "0.2");
    EXPECT_EQ(TickLabel(0.015, 0.001), "0.015");
    EXPECT_EQ(TickLabel(0, 0.05), "0.00");
    EXPECT_EQ(TickLabel(-1.5, 0.5), "-1.5");
    EXPECT_EQ(TickLabel(2.5e7, 5e6), "2.5e+07");
    EXPECT_EQ(TickLabel(3e-5, 1e-5), "3e-05");
}

} // namespace
