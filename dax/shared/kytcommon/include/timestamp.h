// Time-stamp text: local time as year-month-day_hour-minute-second, optionally with milliseconds
// (2019-12-18_20-50-59-007). It names folders and files and dates the log text.
#pragma once

#include "platform/filetime.h"

#include <string>

namespace Tavrin::Kyt::Common {

// The current local time, with milliseconds.
std::wstring GetTimestamp();

// The year as a plain number, the other fields with two digits, milliseconds with three.
std::wstring FormatTimestamp(const Platform::SYSTEMTIME& time, bool withMilliseconds);

// The time of a text with all seven fields, the day of the week filled in; the fields as they stand
// when they do not form a time; all zero when the text does not have the form. A field too large for
// a 32-bit integer raises std::out_of_range ("stoi argument out of range").
Platform::SYSTEMTIME ParseTimestamp(const std::wstring& text);

} // namespace Tavrin::Kyt::Common
