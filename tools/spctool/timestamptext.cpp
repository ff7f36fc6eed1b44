#include "timestamptext.h"

#include "diagnostics/tavrinexception.h"
#include "text/tavrintext.h"

#include <regex>

namespace Spctool {

using Tavrin::Platform::FILETIME;
using Tavrin::Platform::SYSTEMTIME;

std::wstring FormatTimestampText(FILETIME time) {
    SYSTEMTIME fields; // stays all zero when the time has no calendar form
    Tavrin::Platform::FileTimeToSystemTime(time, fields);
    return Tavrin::Text::FormatPrintf(L"%u-%02u-%02u_%02u-%02u-%02u-%03u", unsigned{fields.wYear},
                                      unsigned{fields.wMonth}, unsigned{fields.wDay}, unsigned{fields.wHour},
                                      unsigned{fields.wMinute}, unsigned{fields.wSecond},
                                      unsigned{fields.wMilliseconds});
}

FILETIME ParseTimestampText(std::wstring_view text) {
    static const std::wregex c_form(L"(\\d{4})-(\\d{2})-(\\d{2})_(\\d{2})-(\\d{2})-(\\d{2})(?:-(\\d{3}))?");
    std::wcmatch match;
    FILETIME time;
    const auto field = [&match](std::size_t group) {
        return static_cast<std::uint16_t>(match[group].matched ? std::stoi(match[group].str()) : 0);
    };
    if (!std::regex_match(text.data(), text.data() + text.size(), match, c_form) ||
        !Tavrin::Platform::SystemTimeToFileTime(
            SYSTEMTIME{field(1), field(2), 0, field(3), field(4), field(5), field(6), field(7)}, time)) {
        Tavrin::CTavrinException(L"'%1' is not a local time of the form 2024-03-05_14-07-00-000.")
            .WithArgs(std::wstring(text))
            .Throw();
    }
    return time;
}

} // namespace Spctool
