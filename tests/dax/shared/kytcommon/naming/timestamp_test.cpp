/*
 * Tests the timestamp text used for names. FormatTimestamp writes a SYSTEMTIME as
 * year-month-day_hour-minute-second, with milliseconds optional. GetTimestamp does the same for
 * the current time. ParseTimestamp reads that text back. Parsing gives an all-zero SYSTEMTIME for
 * text of another shape, keeps out-of-range field values as they are, and lets std::stoi's
 * out_of_range escape.
 */
#include "timestamp.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

using namespace Tavrin::Kyt::Common;
using Tavrin::Platform::SYSTEMTIME;

// Fields go in SYSTEMTIME order: year, month, day of week, day, hour, minute, second,
// milliseconds. The day of week (3 or 0 here) never shows in the text. The year 812 stays three
// digits, while 7 ms becomes "007".
TEST(TimestampTest, FormatWritesTheYearPlainAndTheOtherFieldsFilled) {
    const struct {
        SYSTEMTIME time;
        bool milliseconds;
        const wchar_t* text;
    } cases[] = {
        {{2019, 12, 3, 18, 20, 50, 59, 7}, true, L"2019-12-18_20-50-59-007"},
        {{2019, 12, 3, 18, 20, 50, 59, 7}, false, L"2019-12-18_20-50-59"},
        {{812, 1, 0, 2, 3, 4, 5, 60}, true, L"812-01-02_03-04-05-060"},
        {{}, true, L"0-00-00_00-00-00-000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatTimestamp(c.time, c.milliseconds), c.text);
    }
}

TEST(TimestampTest, CurrentTimeHasMilliseconds) {
    const std::wstring now = GetTimestamp();
    // The pattern expects four year digits and a three-digit millisecond part, as written by
    // GetTimestamp.
    EXPECT_TRUE(std::regex_match(now, std::wregex(LR"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d-\d\d\d)"))) << now;
}

TEST(TimestampTest, ParseFillsTheDayOfTheWeek) {
    const SYSTEMTIME parsed = ParseTimestamp(L"2026-12-04_01-45-30-123");
    // The day of week is not in the text, so parsing works it out from the date. 2026-12-04 is a
    // Friday, which is 5 when Sunday counts as 0.
    EXPECT_EQ(parsed, (SYSTEMTIME{2026, 12, 5, 4, 1, 45, 30, 123}));
}

TEST(TimestampTest, ParseOfOtherTextGivesZeroOrTheFieldsAsTheyStand) {
    // Text without the millisecond part does not match the full form, so every field is zero.
    EXPECT_EQ(ParseTimestamp(L"2026-12-04_01-45-30"), SYSTEMTIME{});
    // A leading space also makes the match fail, since the whole text must have the form.
    EXPECT_EQ(ParseTimestamp(L" 2026-12-04_01-45-30-123"), SYSTEMTIME{});
    // February 30 and hour 25 are taken as they stand, with no range check, and the day of week is
    // then left at 0.
    EXPECT_EQ(ParseTimestamp(L"2026-02-30_01-45-30-123"), (SYSTEMTIME{2026, 2, 0, 30, 1, 45, 30, 123}));
    EXPECT_EQ(ParseTimestamp(L"2026-12-04_25-00-00-000"), (SYSTEMTIME{2026, 12, 0, 4, 25, 0, 0, 0}));
}

TEST(TimestampTest, FieldBeyondAnIntegerRaisesTheLibrarysError) {
    try {
        // The millisecond digits are far beyond an int, so std::stoi throws before any SYSTEMTIME
        // is returned.
        ParseTimestamp(L"2026-12-04_01-45-30-99999999999");
        // If the call returns at all, the test fails.
        FAIL() << "no exception";
    } catch (const std::out_of_range& error) {
        // This is the standard library's own message, passed through without being wrapped in a
        // CTavrinException.
        EXPECT_STREQ(error.what(), "stoi argument out of range");
    }
}
