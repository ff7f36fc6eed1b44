// The packed date of the SPC main header (fdate): year, month, day, hour and minute in 32 bits.
#pragma once

#include <cstdint>
#include <string_view>

namespace Tavrin::Kyt::QuilletSpc {

struct SpcDate {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;

    bool operator==(const SpcDate&) const = default;
};

// year·2^20 + month·2^16 + day·2^11 + hour·2^6 + minute. A field outside its bits raises CTavrinException.
std::uint32_t PackSpcDate(const SpcDate& date);

// The fields of a time-stamp text ("2024-03-05_14-07-00-000"), taken from their fixed character positions:
// year 0-3, month 5-6, day 8-9, hour 11-12, minute 14-15. Text that does not hold digits there, or a field
// outside its range, raises CTavrinException.
SpcDate SpcDateFromTimestamp(std::wstring_view timestamp);

// The fields of a packed date; the year is bits 30..20.
SpcDate UnpackSpcDate(std::uint32_t fdate) noexcept;

// The packed date as a local file time (100 ns units), second 0; a date that the calendar refuses
// counts as 0.
std::uint64_t FileTimeOfSpcDate(std::uint32_t fdate) noexcept;

} // namespace Tavrin::Kyt::QuilletSpc
