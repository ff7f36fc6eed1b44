#include "calendarweek.h"

#include "diagnostics/tavrinexception.h"
#include "text/tavrintext.h"

#include <chrono>
#include <cwchar>

namespace Tavrin::Kyt::Common {

namespace {

// The number in characters [first, first + length) of text, as _wtoi reads it; 0 beyond the text.
std::int32_t NumberAt(const std::wstring& text, std::size_t first, std::size_t length) {
    if (first >= text.size()) {
        return 0;
    }
    return static_cast<std::int32_t>(std::wcstol(text.substr(first, length).c_str(), nullptr, 10));
}

} // namespace

std::int32_t DayOfWeek(std::int32_t y, std::int32_t m, std::int32_t d) {
    CheckCondition(y > 0 && y <= 3000 && m > 0 && m <= 12 && d > 0 && d <= 31);
    using namespace std::chrono;
    const year_month_day first{year{y}, month{static_cast<unsigned>(m)}, day{1}};
    const weekday day = weekday{sys_days{first} + days{d - 1}};
    return static_cast<std::int32_t>(day.iso_encoding()) - 1;
}

std::wstring CalendarWeek(const std::wstring& timestamp) {
    std::int32_t y = NumberAt(timestamp, 0, 4);
    std::int32_t m = NumberAt(timestamp, 5, 2);
    std::int32_t d = NumberAt(timestamp, 8, 2);
    std::int32_t w = DayOfWeek(y, m, d);
    std::int32_t j = DayOfWeek(y, 1, 1);
    if (m == 1 && j > 3 && j < 8 - d) {
        // The first days of January that belong to the last week of the year before.
        y -= 1;
        w = j - 1;
        j = DayOfWeek(y, 1, 1);
        m = 12;
        d = 31;
    } else if (m == 12) {
        const std::int32_t next = DayOfWeek(y + 1, 1, 1);
        if (31 - d < next && next < 4) {
            return Text::FormatPrintf(L"%d_%02d", y + 1, 1);
        }
    }
    const std::int32_t week = ((2 * m - w + j + d + 3) * 36) / 256 + 4 * m - 4 + (j < 4 ? 1 : 0);
    return Text::FormatPrintf(L"%d_%02d", y, week);
}

} // namespace Tavrin::Kyt::Common
