#include "timestamptext.h"

#include "diagnostics/tavrinexception.h"
#include "timestamp.h"

#include <stdexcept>

namespace Spctool {

using Tavrin::Platform::FILETIME;
using Tavrin::Platform::SYSTEMTIME;

std::wstring FormatTimestampText(FILETIME time) {
    SYSTEMTIME fields; // stays all zero when the time has no calendar form
    Tavrin::Platform::FileTimeToSystemTime(time, fields);
    return Tavrin::Kyt::Common::FormatTimestamp(fields, true);
}

FILETIME ParseTimestampText(std::wstring_view text) {
    constexpr std::size_t c_withoutMilliseconds = 19;
    std::wstring full(text);
    if (full.size() == c_withoutMilliseconds) {
        full += L"-000";
    }
    FILETIME time;
    bool valid = false;
    try {
        // The shared parser is lenient: the text must also be its own canonical form and a calendar time.
        const SYSTEMTIME fields = Tavrin::Kyt::Common::ParseTimestamp(full);
        valid = Tavrin::Kyt::Common::FormatTimestamp(fields, true) == full &&
                Tavrin::Platform::SystemTimeToFileTime(fields, time);
    } catch (const std::out_of_range&) {
        valid = false;
    }
    if (!valid) {
        Tavrin::CTavrinException(L"'%1' is not a local time of the form 2024-03-05_14-07-00-000.")
            .WithArgs(std::wstring(text))
            .Throw();
    }
    return time;
}

} // namespace Spctool
