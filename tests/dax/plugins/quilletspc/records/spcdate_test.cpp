/*
 * Tests the SPC date helpers. SpcDateFromTimestamp parses timestamp text into an SpcDate,
 * PackSpcDate packs that into a 32-bit word with the year from bit 20, the month from bit 16, the
 * day from bit 11, the hour from bit 6 and the minute in the low six bits, and UnpackSpcDate
 * reverses the packing. Seconds and milliseconds are dropped. Parsing and packing both throw
 * CTavrinException on input they refuse.
 */
#include "records/spcdate.h"

#include "diagnostics/tavrinexception.h"

#include <gtest/gtest.h>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

TEST(SpcDate, PacksTheFieldsOfATimestamp) {
    // 2024<<20 = 0x7E800000, 3<<16 = 0x30000, 5<<11 = 0x2800, 14<<6 = 0x380, plus minute 7, gives
    // 0x7E832B87. The 59 seconds on the next line leave the word unchanged.
    EXPECT_EQ(PackSpcDate(SpcDateFromTimestamp(L"2024-03-05_14-07-00-000")), 0x7E832B87U);
    EXPECT_EQ(PackSpcDate(SpcDateFromTimestamp(L"2024-03-05_14-07-59")), 0x7E832B87U);
    EXPECT_EQ(PackSpcDate(SpcDateFromTimestamp(L"2019-12-31_23-59-59-999")),
              (2019U << 20U) | (12U << 16U) | (31U << 11U) | (23U << 6U) | 59U);
}

TEST(SpcDate, UnpacksWhatWasPacked) {
    const SpcDate date{2024, 3, 5, 14, 7};
    EXPECT_EQ(UnpackSpcDate(PackSpcDate(date)), date);
    // The reader takes the year from bits 30..20 only.
    EXPECT_EQ(UnpackSpcDate(0x80000000U | PackSpcDate(date)), date);
}

// An odd year sets the bit just above the month's four.
TEST(SpcDate, UnpacksEveryMonthOfAnOddYear) {
    // Goes both ways for every month, so that year bit 20 is never read as part of the month.
    for (unsigned month = 1; month <= 12; ++month) {
        const std::uint32_t packed = (2023U << 20U) | (month << 16U) | (28U << 11U) | (9U << 6U) | 41U;
        EXPECT_EQ(UnpackSpcDate(packed), (SpcDate{2023, static_cast<int>(month), 28, 9, 41})) << month;
        EXPECT_EQ(PackSpcDate({2023, static_cast<int>(month), 28, 9, 41}), packed) << month;
    }
}

TEST(SpcDate, RefusesTextThatIsNoTimestamp) {
    // The cases are empty text, a missing time, a missing minute, wrong separators, month 13, day
    // 0, hour 24, minute 60, a letter inside the year, and a plain word.
    for (const auto* text : {L"", L"2024-03-05", L"2024-03-05_14", L"2024/03/05_14-07-00",
                             L"2024-13-05_14-07-00", L"2024-03-00_14-07-00", L"2024-03-05_24-07-00",
                             L"2024-03-05_14-60-00", L"20x4-03-05_14-07-00", L"now"}) {
        EXPECT_THROW(SpcDateFromTimestamp(text), CTavrinException) << text;
    }
}

TEST(SpcDate, RefusesADateThatDoesNotFitItsBits) {
    // The year has twelve bits from bit 20 up to bit 31, so 4095 is the largest year accepted and
    // 4096 is refused.
    EXPECT_THROW(PackSpcDate({4096, 1, 1, 0, 0}), CTavrinException);
    EXPECT_NO_THROW(PackSpcDate({4095, 12, 31, 23, 59}));
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
