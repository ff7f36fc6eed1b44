/*
 * Checks that ToSpcFloat narrows a double to a float with round-to-nearest-even: values up to
 * halfway between FLT_MAX and 2^128 stay finite, and only values at or beyond halfway become
 * infinity.
 */
#include "records/spcfloats.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

TEST(SpcFloats, OnlyValuesThatRoundBeyondTheLargestFloatBecomeInfinity) {
    const struct {
        double value;
        std::uint32_t bits;
    } cases[] = {
        {3.4028235e38, 0x7F7FFFFF},
        {-3.4028235e38, 0xFF7FFFFF},
        {3.4028234663852886e38, 0x7F7FFFFF},
        {0x1.fffffefffffffp+127, 0x7F7FFFFF},
        {0x1.ffffffp+127, 0x7F800000},
        {-0x1.ffffffp+127, 0xFF800000},
        {3.4028236e38, 0x7F800000},
        {1e300, 0x7F800000},
        {-1e300, 0xFF800000},
        {std::numeric_limits<double>::infinity(), 0x7F800000},
        {1.0, 0x3F800000},
        {0.1, 0x3DCCCCCD},
        {1e-50, 0x00000000},
    };
    for (const auto& c : cases) {
        // 0x1.ffffffp+127 lies exactly halfway and rounds to even, which gives infinity; the value
        // just below it gives FLT_MAX. 1e-50 underflows to +0.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(ToSpcFloat(c.value)), c.bits) << c.value;
    }
    // NaN passes through as NaN.
    EXPECT_TRUE(std::isnan(ToSpcFloat(std::numeric_limits<double>::quiet_NaN())));
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
