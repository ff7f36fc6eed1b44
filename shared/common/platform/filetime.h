// Windows file times and calendar times, and the conversions between them, on the system clock.
#pragma once

#include <cstdint>

namespace Tavrin::Platform {

// A count of 100-nanosecond intervals since 1601-01-01 00:00, split into two 32-bit halves. The module
// keeps local time in it, not UTC.
struct FILETIME {
    std::uint32_t dwLowDateTime = 0;
    std::uint32_t dwHighDateTime = 0;

    friend constexpr bool operator==(const FILETIME&, const FILETIME&) = default;
};

// A calendar time with the Windows fields; wDayOfWeek counts from Sunday = 0.
struct SYSTEMTIME {
    std::uint16_t wYear = 0;
    std::uint16_t wMonth = 0;
    std::uint16_t wDayOfWeek = 0;
    std::uint16_t wDay = 0;
    std::uint16_t wHour = 0;
    std::uint16_t wMinute = 0;
    std::uint16_t wSecond = 0;
    std::uint16_t wMilliseconds = 0;

    friend constexpr bool operator==(const SYSTEMTIME&, const SYSTEMTIME&) = default;
};

inline constexpr std::uint16_t c_firstSystemTimeYear = 1601;
inline constexpr std::uint16_t c_lastSystemTimeYear = 30827;

constexpr std::uint64_t ToUInt64(FILETIME time) noexcept {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

constexpr FILETIME FileTimeFromUInt64(std::uint64_t ticks) noexcept {
    return FILETIME{static_cast<std::uint32_t>(ticks & 0xFFFF'FFFFU),
                    static_cast<std::uint32_t>(ticks >> 32)};
}

// The current local time (system clock and local time zone), to the millisecond.
SYSTEMTIME GetLocalTime();

// The current local time as a file time.
FILETIME GetLocalFileTime();

// False, leaving the result unchanged, for a year outside 1601 to 30827, a date that the calendar does
// not have, or an hour, minute, second or millisecond out of range. wDayOfWeek is ignored.
bool SystemTimeToFileTime(const SYSTEMTIME& systemTime, FILETIME& fileTime);

// False, leaving the result unchanged, for a time that falls after the year 30827.
bool FileTimeToSystemTime(const FILETIME& fileTime, SYSTEMTIME& systemTime);

} // namespace Tavrin::Platform
