/*
 * Tests conversion between SYSTEMTIME fields and FILETIME counts of 100-nanosecond ticks since
 * 1601, and local time. Known dates are converted both ways, invalid fields must be refused
 * without touching the output, and counts beyond the last supported millisecond must be refused
 * too. The local-time tests set TZ through the TimeZone guard and compare GetLocalFileTime against
 * the system clock moved by the zone's offset.
 */
#include "platform/filetime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace Tavrin::Platform {
namespace {

// One tick is 100 nanoseconds, so a second holds ten million ticks.
constexpr std::uint64_t c_ticksPerSecond = 10'000'000;

// Builds a time from its fields; wDayOfWeek is not set here.
SYSTEMTIME Time(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour = 0,
                std::uint16_t minute = 0, std::uint16_t second = 0, std::uint16_t milliseconds = 0) {
    SYSTEMTIME time;
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    time.wMilliseconds = milliseconds;
    return time;
}

struct KnownTime {
    SYSTEMTIME time;
    std::uint64_t ticks;
};

class KnownTimes : public testing::TestWithParam<KnownTime> {};

// Each known time must give its tick count, and that count must give back the same fields.
TEST_P(KnownTimes, ConvertBothWays) {
    FILETIME fileTime;
    ASSERT_TRUE(SystemTimeToFileTime(GetParam().time, fileTime));
    EXPECT_EQ(ToUInt64(fileTime), GetParam().ticks);

    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(FileTimeFromUInt64(GetParam().ticks), back));
    SYSTEMTIME expected = GetParam().time;
    // The day of week is copied from the result, so the field comparison skips it; the DayOfWeek
    // tests check it on its own.
    expected.wDayOfWeek = back.wDayOfWeek;
    EXPECT_EQ(back, expected);
}

// Rows cover the first day, the Unix epoch, a leap day in 2000 (a year divisible by 400) and the
// last millisecond. The leap-day count is 125962560000000000 for midnight plus 12 × 3600 ×
// 10,000,000 = 432,000,000,000 ticks, giving 125962992000000000.
INSTANTIATE_TEST_SUITE_P(
    FileTime, KnownTimes,
    testing::Values(KnownTime{Time(1601, 1, 1), 0}, KnownTime{Time(1970, 1, 1), 116444736000000000ULL},
                    KnownTime{Time(2019, 12, 18, 20, 50, 59, 7), 132211758590070000ULL},
                    KnownTime{Time(2000, 2, 29, 12), 125962560000000000ULL + 12 * 3600 * c_ticksPerSecond},
                    KnownTime{Time(30827, 12, 31, 23, 59, 59, 999), 9223149887999990000ULL}));

TEST(FileTime, DayOfWeekCountsFromSunday) {
    SYSTEMTIME time;
    ASSERT_TRUE(FileTimeToSystemTime(FileTimeFromUInt64(132211758590070000ULL), time));
    EXPECT_EQ(time.wDayOfWeek, 3); // 2019-12-18 was a Wednesday
    ASSERT_TRUE(FileTimeToSystemTime(FILETIME{}, time));
    EXPECT_EQ(time.wDayOfWeek, 1); // 1601-01-01 was a Monday
}

TEST(FileTime, DayOfWeekIsIgnoredOnTheWayIn) {
    SYSTEMTIME time = Time(2019, 12, 18);
    time.wDayOfWeek = 9;
    FILETIME fileTime;
    // A day of week of 9 is out of range, yet the conversion still succeeds because that field is
    // not read.
    EXPECT_TRUE(SystemTimeToFileTime(time, fileTime));
}

class RefusedSystemTimes : public testing::TestWithParam<SYSTEMTIME> {};

TEST_P(RefusedSystemTimes, LeaveTheResultUnchanged) {
    // The output starts with marker values, so any write before a refusal would show up.
    FILETIME fileTime{0x1234, 0x5678};
    EXPECT_FALSE(SystemTimeToFileTime(GetParam(), fileTime));
    EXPECT_EQ(fileTime, (FILETIME{0x1234, 0x5678}));
}

// Rows cover years outside 1601 to 30827, zero or too-large months and days, April 31, February 29
// in 2023 and in 1900 (divisible by 100 but not 400), and hour, minute, second or millisecond one
// past its range. 257 has the same low byte as 1, so those two rows are refused only if the whole
// field is checked.
INSTANTIATE_TEST_SUITE_P(FileTime, RefusedSystemTimes,
                         testing::Values(Time(1600, 12, 31), Time(30828, 1, 1), Time(0, 1, 1),
                                         Time(2020, 0, 1), Time(2020, 13, 1), Time(2020, 1, 0),
                                         Time(2020, 1, 32), Time(2020, 4, 31), Time(2023, 2, 29),
                                         Time(1900, 2, 29), Time(2020, 1, 1, 24), Time(2020, 1, 1, 0, 60),
                                         Time(2020, 1, 1, 0, 0, 60), Time(2020, 1, 1, 0, 0, 0, 1000),
                                         Time(2020, 256 + 1, 1), Time(2020, 1, 256 + 1)));

TEST(FileTime, RefusesTimesAfterTheLastYear) {
    SYSTEMTIME time = Time(2000, 1, 1);
    const SYSTEMTIME before = time;
    // This count is the last valid one, 9223149887999990000, plus 10,000 ticks, one millisecond
    // later.
    EXPECT_FALSE(FileTimeToSystemTime(FileTimeFromUInt64(9223149888000000000ULL), time));
    EXPECT_FALSE(FileTimeToSystemTime(FILETIME{0xFFFFFFFF, 0xFFFFFFFF}, time));
    EXPECT_EQ(time, before);
}

TEST(FileTime, HalvesSplitTheCount) {
    // The low 32 bits go to dwLowDateTime and the high 32 bits to dwHighDateTime.
    const FILETIME time = FileTimeFromUInt64(0x0102030405060708ULL);
    EXPECT_EQ(time.dwLowDateTime, 0x05060708U);
    EXPECT_EQ(time.dwHighDateTime, 0x01020304U);
    EXPECT_EQ(ToUInt64(time), 0x0102030405060708ULL);
}

// Sets the time zone for one test and restores the previous one.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* previous = std::getenv("TZ")) {
            // An empty optional records that TZ was unset, so the destructor unsets it instead of
            // setting an empty value.
            m_previous = previous;
        }
        setenv("TZ", zone, 1);
        // tzset makes the C library read the changed TZ.
        tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;
    ~TimeZone() {
        if (m_previous) {
            setenv("TZ", m_previous->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> m_previous;
};

TEST(LocalTime, IsTheSystemClockInTheLocalTimeZone) {
    const TimeZone zone("QQQ-03:00"); // three hours east of UTC
    const auto utcTicks = [] {
        const auto sinceUnixEpoch = std::chrono::system_clock::now().time_since_epoch();
        // Ticks since 1601: the 1970 count from the known-times table plus microseconds since 1970
        // times 10.
        return 116444736000000000ULL +
               static_cast<std::uint64_t>(
                   std::chrono::duration_cast<std::chrono::microseconds>(sinceUnixEpoch).count()) *
                   10;
    };
    const std::uint64_t before = utcTicks();
    const std::uint64_t local = ToUInt64(GetLocalFileTime());
    const std::uint64_t after = utcTicks();
    // Three hours is 3 × 3600 × 10,000,000 = 108,000,000,000 ticks.
    const std::uint64_t offset = 3 * 3600 * c_ticksPerSecond;
    // GetLocalFileTime keeps whole milliseconds.
    EXPECT_GE(local + 10'000, before + offset);
    EXPECT_LE(local, after + offset);
}

TEST(LocalTime, GivesValidFields) {
    const SYSTEMTIME now = GetLocalTime();
    FILETIME fileTime;
    ASSERT_TRUE(SystemTimeToFileTime(now, fileTime));
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(fileTime, back));
    // SystemTimeToFileTime refuses out-of-range fields, so an exact round trip shows every field
    // of GetLocalTime is in range.
    EXPECT_EQ(back, now);
}

} // namespace
} // namespace Tavrin::Platform
