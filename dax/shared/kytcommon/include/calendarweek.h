// Days of the week and calendar weeks, for the folders of a week.
#pragma once

#include <cstdint>
#include <string>

namespace Tavrin::Kyt::Common {

// 0 for Monday up to 6 for Sunday, in the Gregorian calendar. Years 1 to 3000, months 1 to 12, days 1
// to 31; a day beyond the month's end counts on into the next month.
std::int32_t DayOfWeek(std::int32_t y, std::int32_t m, std::int32_t d);

// The ISO 8601 week of the date of a time stamp: the week-numbering year, "_", the week with two
// digits (2026_49; 1 January 2027 is 2026_53).
std::wstring CalendarWeek(const std::wstring& timestamp);

} // namespace Tavrin::Kyt::Common
