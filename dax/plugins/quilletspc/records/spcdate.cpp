/*
 * Converts between SPC packed dates, their five fields and time-stamp texts. Time stamps are
 * parsed by fixed character positions: separators first, then digits, then field ranges. Packing
 * checks that each field fits its bits and raises CTavrinException otherwise. Unpacking masks each
 * field out without checks, and FileTimeOfSpcDate passes the unpacked fields to the platform's
 * calendar conversion.
 */
#include "records/spcdate.h"

#include "diagnostics/tavrinexception.h"
#include "platform/filetime.h"

#include <string>

namespace Tavrin::Kyt::QuilletSpc {

namespace {

[[noreturn]] void RaiseBadTimestamp(std::wstring_view timestamp) {
    CTavrinException(L"'%1' is not a time stamp of the form YYYY-MM-DD_hh-mm-ss.")
        .WithArgs(std::wstring(timestamp))
        .Throw();
}

int DecimalAt(std::wstring_view timestamp, std::size_t first, std::size_t count) {
    // Without this check substr would clamp a short text, and a truncated field would pass as a
    // smaller number.
    if (timestamp.size() < first + count) {
        RaiseBadTimestamp(timestamp);
    }
    int value = 0;
    for (const wchar_t c : timestamp.substr(first, count)) {
        if (c < L'0' || c > L'9') {
            RaiseBadTimestamp(timestamp);
        }
        // Callers read at most four digits, so the int cannot overflow; "2024" builds up as 2, 20,
        // 202, 2024.
        value = value * 10 + (c - L'0');
    }
    return value;
}

} // namespace

std::uint32_t PackSpcDate(const SpcDate& date) {
    const bool fits = date.year >= 0 && date.year <= 0xFFF && date.month >= 1 && date.month <= 12 &&
                      date.day >= 1 && date.day <= 31 && date.hour >= 0 && date.hour <= 23 &&
                      date.minute >= 0 && date.minute <= 59;
    if (!fits) {
        CTavrinException(L"The date %1 cannot be stored in an SPC file.")
            .WithArgs(std::to_wstring(date.year) + L"-" + std::to_wstring(date.month) + L"-" +
                      std::to_wstring(date.day) + L" " + std::to_wstring(date.hour) + L":" +
                      std::to_wstring(date.minute))
            .Throw();
    }
    // For 2024-03-05 14:07 this gives 0x7E800000 | 0x30000 | 0x2800 | 0x380 | 7 = 0x7E832B87.
    return (static_cast<std::uint32_t>(date.year) << 20U) | (static_cast<std::uint32_t>(date.month) << 16U) |
           (static_cast<std::uint32_t>(date.day) << 11U) | (static_cast<std::uint32_t>(date.hour) << 6U) |
           static_cast<std::uint32_t>(date.minute);
}

SpcDate SpcDateFromTimestamp(std::wstring_view timestamp) {
    constexpr std::wstring_view separators = L"--_-";
    constexpr std::size_t separatorPositions[] = {4, 7, 10, 13};
    for (std::size_t i = 0; i < separators.size(); ++i) {
        // The separators at 4, 7, 10 and 13 ("-", "-", "_", "-") are checked first, so text of any
        // other shape is refused before any digits are read.
        if (timestamp.size() <= separatorPositions[i] || timestamp[separatorPositions[i]] != separators[i]) {
            RaiseBadTimestamp(timestamp);
        }
    }
    const SpcDate date{DecimalAt(timestamp, 0, 4), DecimalAt(timestamp, 5, 2), DecimalAt(timestamp, 8, 2),
                       DecimalAt(timestamp, 11, 2), DecimalAt(timestamp, 14, 2)};
    // Hour and minute cannot be negative because only digits were accepted. The year is not
    // limited here; PackSpcDate later refuses years above 0xFFF. Characters after position 15,
    // such as the seconds, are ignored.
    const bool ranges = date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31 &&
                        date.hour <= 23 && date.minute <= 59;
    if (!ranges) {
        RaiseBadTimestamp(timestamp);
    }
    return date;
}

SpcDate UnpackSpcDate(std::uint32_t fdate) noexcept {
    return SpcDate{static_cast<int>((fdate >> 20U) & 0x7FFU), static_cast<int>((fdate >> 16U) & 0xFU),
                   static_cast<int>((fdate >> 11U) & 0x1FU), static_cast<int>((fdate >> 6U) & 0x1FU),
                   static_cast<int>(fdate & 0x3FU)};
}

std::uint64_t FileTimeOfSpcDate(std::uint32_t fdate) noexcept {
    const SpcDate date = UnpackSpcDate(fdate);
    const Platform::SYSTEMTIME time{.wYear = static_cast<std::uint16_t>(date.year),
                                    .wMonth = static_cast<std::uint16_t>(date.month),
                                    .wDayOfWeek = 0,
                                    .wDay = static_cast<std::uint16_t>(date.day),
                                    .wHour = static_cast<std::uint16_t>(date.hour),
                                    .wMinute = static_cast<std::uint16_t>(date.minute),
                                    .wSecond = 0,
                                    .wMilliseconds = 0};
    Platform::FILETIME fileTime;
    return Platform::SystemTimeToFileTime(time, fileTime) ? Platform::ToUInt64(fileTime) : 0;
}

} // namespace Tavrin::Kyt::QuilletSpc
