/*
 * Converts between SYSTEMTIME fields and FILETIME tick counts with std::chrono calendar types, and
 * reads the current local time. Both directions count whole days from the 1601 epoch through
 * sys_days and treat the rest of the day as milliseconds, so ticks finer than a millisecond are
 * lost on the way to SYSTEMTIME. GetLocalFileTime builds on GetLocalTime and treats a failed
 * conversion as a broken condition.
 */
#include "platform/filetime.h"

#include "diagnostics/tavrinexception.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace Tavrin::Platform {

namespace {

using namespace std::chrono;

constexpr std::uint64_t c_ticksPerMillisecond = 10'000;
constexpr std::uint64_t c_millisecondsPerDay = 86'400'000;
// A tick is 100 ns, so one day is 864,000,000,000 ticks.
constexpr std::uint64_t c_ticksPerDay = c_ticksPerMillisecond * c_millisecondsPerDay;

constexpr sys_days c_fileTimeEpoch{year{c_firstSystemTimeYear} / January / 1};
// The first tick that lies after the last year a SYSTEMTIME can hold.
constexpr std::uint64_t c_fileTimeLimit =
    static_cast<std::uint64_t>(
        (sys_days{year{c_lastSystemTimeYear + 1} / January / 1} - c_fileTimeEpoch).count()) *
    c_ticksPerDay;

} // namespace

SYSTEMTIME GetLocalTime() {
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(time_point_cast<std::chrono::seconds>(now));
    std::tm local{};
    CheckCondition(localtime_r(&seconds, &local) != nullptr);
    const auto milliseconds = duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    SYSTEMTIME result;
    result.wYear = static_cast<std::uint16_t>(local.tm_year + 1900);
    result.wMonth = static_cast<std::uint16_t>(local.tm_mon + 1);
    result.wDayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
    result.wDay = static_cast<std::uint16_t>(local.tm_mday);
    result.wHour = static_cast<std::uint16_t>(local.tm_hour);
    result.wMinute = static_cast<std::uint16_t>(local.tm_min);
    // A leap second has no place in a file time.
    result.wSecond = static_cast<std::uint16_t>(std::min(local.tm_sec, 59));
    result.wMilliseconds = static_cast<std::uint16_t>(milliseconds);
    return result;
}

FILETIME GetLocalFileTime() {
    FILETIME result;
    CheckCondition(SystemTimeToFileTime(GetLocalTime(), result));
    return result;
}

bool SystemTimeToFileTime(const SYSTEMTIME& systemTime, FILETIME& fileTime) {
    // The fields are unsigned, so only upper bounds are tested here. A month or day of 0 fails
    // date.ok() below.
    if (systemTime.wYear < c_firstSystemTimeYear || systemTime.wYear > c_lastSystemTimeYear ||
        systemTime.wMonth > 12 || systemTime.wDay > 31 || systemTime.wHour > 23 || systemTime.wMinute > 59 ||
        systemTime.wSecond > 59 || systemTime.wMilliseconds > 999) {
        return false;
    }
    const year_month_day date{year{systemTime.wYear}, month{systemTime.wMonth}, day{systemTime.wDay}};
    // ok() rejects dates the calendar does not have, such as February 30 or February 29, 1900.
    if (!date.ok()) {
        return false;
    }
    const auto days = static_cast<std::uint64_t>((sys_days{date} - c_fileTimeEpoch).count());
    const std::uint64_t milliseconds =
        ((systemTime.wHour * 60ULL + systemTime.wMinute) * 60ULL + systemTime.wSecond) * 1000ULL +
        systemTime.wMilliseconds;
    // Example: 1601-01-02 12:00:00.000 is 1 day and 43,200,000 ms, giving 864,000,000,000 +
    // 432,000,000,000 = 1,296,000,000,000 ticks.
    fileTime = FileTimeFromUInt64(days * c_ticksPerDay + milliseconds * c_ticksPerMillisecond);
    return true;
}

bool FileTimeToSystemTime(const FILETIME& fileTime, SYSTEMTIME& systemTime) {
    const std::uint64_t ticks = ToUInt64(fileTime);
    // Any tick count from the limit on would give a year above 30827, which SystemTimeToFileTime
    // refuses.
    if (ticks >= c_fileTimeLimit) {
        return false;
    }
    const sys_days date = c_fileTimeEpoch + days{static_cast<days::rep>(ticks / c_ticksPerDay)};
    const year_month_day calendar{date};
    // Ticks below a millisecond are dropped here.
    std::uint64_t milliseconds = (ticks % c_ticksPerDay) / c_ticksPerMillisecond;
    SYSTEMTIME result;
    result.wYear = static_cast<std::uint16_t>(static_cast<int>(calendar.year()));
    result.wMonth = static_cast<std::uint16_t>(static_cast<unsigned>(calendar.month()));
    // c_encoding counts Sunday as 0, the same as wDayOfWeek.
    result.wDayOfWeek = static_cast<std::uint16_t>(weekday{date}.c_encoding());
    result.wDay = static_cast<std::uint16_t>(static_cast<unsigned>(calendar.day()));
    result.wMilliseconds = static_cast<std::uint16_t>(milliseconds % 1000);
    milliseconds /= 1000;
    result.wSecond = static_cast<std::uint16_t>(milliseconds % 60);
    milliseconds /= 60;
    result.wMinute = static_cast<std::uint16_t>(milliseconds % 60);
    result.wHour = static_cast<std::uint16_t>(milliseconds / 60);
    systemTime = result;
    return true;
}

} // namespace Tavrin::Platform
