/*
 * Tests DayOfWeek and CalendarWeek. Days of the week count from Monday as 0, and a year, month or
 * day outside its bounds fails a check. CalendarWeek turns a timestamp string into year and ISO
 * 8601 week. It is checked on cases at the turn of the year and against a std::chrono reference
 * for every day of two centuries.
 */
#include "calendarweek.h"

#include "support/raised.h"
#include "text/tavrintext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

using namespace Tavrin;
using namespace Tavrin::Kyt::Common;
using Tavrin::TestSupport::Raised;

namespace {

// The ISO 8601 week by its definition: the week of a day is the week of its Thursday, and week 1 holds
// the year's first Thursday.
std::wstring IsoWeek(std::chrono::sys_days day) {
    using namespace std::chrono;
    // iso_encoding runs from Monday 1 to Sunday 7, so subtracting one less reaches that week's
    // Monday; a Sunday steps back six days.
    const auto monday = day - days{(weekday{day}.iso_encoding() - 1)};
    const auto thursday = monday + days{3};
    // The year comes from the Thursday, which is why a late-December day can fall in the next
    // year's week 1.
    const year_month_day date{thursday};
    const auto firstOfYear = sys_days{date.year() / January / 1};
    // Days from the first of the Thursday's year, divided by 7, plus one: a Thursday 10 days after
    // the first gives 10 / 7 + 1 = week 2.
    const int week = static_cast<int>((thursday - firstOfYear).count() / 7) + 1;
    return Text::FormatPrintf(L"%d_%02d", static_cast<int>(date.year()), week);
}

// A timestamp string fixed at noon, in the form CalendarWeek reads, so only the date varies.
std::wstring Stamp(std::chrono::year_month_day date) {
    return Text::FormatPrintf(L"%04d-%02u-%02u_12-00-00-000", static_cast<int>(date.year()),
                              static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

} // namespace

TEST(CalendarWeekTest, DayOfWeekCountsFromMonday) {
    const struct {
        int y, m, d, expected;
    } cases[] = {{2026, 12, 4, 4}, {2024, 2, 29, 3},  {1, 1, 1, 0},
                 {1600, 3, 1, 2},  {3000, 12, 31, 2}, {2026, 2, 31, 1}};
    // A day number past the month's end is still accepted, since the check bounds the day only by
    // 31.
    for (const auto& c : cases) {
        EXPECT_EQ(DayOfWeek(c.y, c.m, c.d), c.expected) << c.y << "-" << c.m << "-" << c.d;
    }
}

TEST(CalendarWeekTest, DayOfWeekOutsideItsRangeFailsTheCheck) {
    for (const auto& [y, m, d] :
         {std::tuple{0, 1, 1}, {3001, 1, 1}, {2026, 13, 1}, {2026, 1, 32}, {2026, 0, 1}}) {
        const auto error = Raised([&] { DayOfWeek(y, m, d); });
        EXPECT_EQ(error.GetHResult(), c_hrCheckFailed);
        EXPECT_THAT(error.GetFullMessage(),
                    ::testing::HasSubstr(L"'y > 0 && y <= 3000 && m > 0 && m <= 12 && d > 0 && d <= 31'"));
        EXPECT_THAT(error.GetLocation(), ::testing::HasSubstr(L"Tavrin::Kyt::Common::DayOfWeek"));
    }
}

TEST(CalendarWeekTest, WeeksAtTheTurnOfTheYear) {
    const struct {
        const wchar_t* stamp;
        const wchar_t* week;
    } cases[] = {
        {L"2026-12-04_01-45-30-123", L"2026_49"}, {L"2021-01-03_00-00-00-000", L"2020_53"},
        {L"2026-01-01_00-00-00-000", L"2026_01"}, {L"2027-01-01_00-00-00-000", L"2026_53"},
        {L"2024-12-31_00-00-00-000", L"2025_01"}, {L"2021-01-04_00-00-00-000", L"2021_01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CalendarWeek(c.stamp), c.week) << c.stamp;
    }
}

TEST(CalendarWeekTest, EveryDayOfTwoCenturiesHasItsIsoWeek) {
    using namespace std::chrono;
    // About 73,000 days; ASSERT ends the test at the first mismatch.
    for (sys_days day = sys_days{1950y / January / 1}; day < sys_days{2150y / January / 1}; day += days{1}) {
        const year_month_day date{day};
        ASSERT_EQ(CalendarWeek(Stamp(date)), IsoWeek(day)) << Stamp(date);
    }
}
