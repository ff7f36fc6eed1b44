// Time-stamp text as spctool reads and prints it: local time as "2024-03-05_14-07-00-000".
#pragma once

#include "platform/filetime.h"

#include <string>
#include <string_view>

namespace Spctool {

// Year-MM-DD_hh-mm-ss-mmm; a time without calendar form gives 0-00-00_00-00-00-000.
std::wstring FormatTimestampText(Tavrin::Platform::FILETIME time);

// Year-MM-DD_hh-mm-ss with optional -mmm; text of another form, or a date the calendar does not have,
// raises CTavrinException naming the text.
Tavrin::Platform::FILETIME ParseTimestampText(std::wstring_view text);

} // namespace Spctool
