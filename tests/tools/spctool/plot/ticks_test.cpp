/*
 * Checks the three tick helpers of the plot: RoundTicks picks evenly stepped round values within a
 * linear range, LogTicks picks powers of ten or their multiples, and TickLabels formats a whole
 * axis's ticks alike. Each case gives the range, the fewest and most ticks wanted and the exact
 * ticks expected, and ExpectTicks compares them value by value.
 */
#include "plot/ticks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Spctool::Plot::LogTicks;
using Spctool::Plot::RoundTicks;
using Spctool::Plot::TickLabels;

// One RoundTicks or LogTicks case: the range low to high, the bounds fewest and most on the tick
// count, and the ticks expected.
struct TickCase {
    double low;
    double high;
    int fewest;
    int most;
    std::vector<double> ticks;
};

// The count must match exactly before the values are compared, so a wrong count fails once instead
// of reading out of range.
void ExpectTicks(const std::vector<double>& ticks, const TickCase& c) {
    ASSERT_EQ(ticks.size(), c.ticks.size()) << c.low << " to " << c.high;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        // The tolerance is relative (1e-12 of the tick) plus a tiny absolute 1e-15, so a tick of
        // exactly 0 still gets a nonzero margin.
        EXPECT_NEAR(ticks[i], c.ticks[i], std::abs(c.ticks[i]) * 1e-12 + 1e-15) << c.low << " to " << c.high;
    }
}

TEST(RoundTicks, AreMultiplesOfOneTwoOrFiveTimesAPowerOfTen) {
    // Each row is low, high, fewest, most and the ticks; the first three show a larger step as
    // most shrinks (100, then 200, then 500 for 850 to 1650).
    const TickCase cases[] = {
        {850, 1650, 4, 10, {900, 1000, 1100, 1200, 1300, 1400, 1500, 1600}},
        {850, 1650, 4, 7, {1000, 1200, 1400, 1600}},
        {850, 1650, 2, 3, {1000, 1500}},
        // Too few with the widest step that most allows: a smaller one.
        {850, 1650, 4, 3, {1000, 1200, 1400, 1600}},
        {1000, 1400, 4, 4, {1000, 1100, 1200, 1300, 1400}},
        {0, 4.5, 4, 2, {0, 1, 2, 3, 4}},
        {-5, 105, 4, 9, {0, 20, 40, 60, 80, 100}},
        {0.013, 0.0171, 4, 6, {0.013, 0.014, 0.015, 0.016, 0.017}},
        {-0.35, 0.35, 2, 3, {-0.2, 0, 0.2}},
        {-0.35, 0.35, 4, 3, {-0.3, -0.2, -0.1, 0, 0.1, 0.2, 0.3}},
    };
    for (const TickCase& c : cases) {
        ExpectTicks(RoundTicks(c.low, c.high, c.fewest, c.most), c);
    }
}

TEST(LogTicks, ArePowersOfTenOrTheirMultiples) {
    // The linear fallback in the last case keeps both ends, 20 and 25, when they are whole
    // numbers.
    const TickCase cases[] = {
        {0.5, 2e4, 4, 10, {1, 10, 100, 1000, 10000}},
        // More decades than most: every second one, at the even powers.
        {1e-7, 1e7, 4, 8, {1e-6, 1e-4, 1e-2, 1, 1e2, 1e4, 1e6}},
        {3, 600, 4, 10, {5, 10, 20, 50, 100, 200, 500}},
        {2.5, 9.5, 4, 10, {3, 4, 5, 6, 7, 8, 9}},
        // Less than the span between two of 1 to 9: linear ticks.
        {20, 25, 4, 10, {20, 21, 22, 23, 24, 25}},
    };
    for (const TickCase& c : cases) {
        ExpectTicks(LogTicks(c.low, c.high, c.fewest, c.most), c);
    }
}

struct LabelCase {
    std::vector<double> ticks;
    std::vector<std::string> labels;
};

// The labels share one format: the tick needing the most decimals sets them for all, and very
// large or very small ticks switch the axis to exponent notation.
TEST(TickLabels, ShareOneFormatPerAxis) {
    const LabelCase cases[] = {
        {{1000, 1200, 1400}, {"1000", "1200", "1400"}},
        {{0, 0.05, 0.1, 0.15}, {"0.00", "0.05", "0.10", "0.15"}},
        {{-1.5, -1, -0.5, 0}, {"-1.5", "-1.0", "-0.5", "0.0"}},
        {{0.013, 0.014, 0.015}, {"0.013", "0.014", "0.015"}},
        // A logarithmic axis: the smallest tick sets the decimals of all.
        {{0.01, 0.1, 1, 10}, {"0.01", "0.10", "1.00", "10.00"}},
        {{0, 5e6, 1e7, 1.5e7, 2.5e7}, {"0.0e+00", "5.0e+06", "1.0e+07", "1.5e+07", "2.5e+07"}},
        {{1e-5, 2e-5, 3e-5}, {"1e-05", "2e-05", "3e-05"}},
        {{1e-6, 1e-3, 1}, {"1e-06", "1e-03", "1e+00"}},
    };
    for (const LabelCase& c : cases) {
        // The first expected label is streamed to tell the failing case apart.
        EXPECT_EQ(TickLabels(c.ticks), c.labels) << c.labels.front();
    }
}

} // namespace
