/*
 * Formats local time as "YYYY-MM-DD_hh-mm-ss" text, optionally followed by "-mmm" milliseconds,
 * and parses the form with milliseconds back into a SYSTEMTIME.
 */
#include "timestamp.h"

#include "text/tavrintext.h"

#include <regex>
#include <stdexcept>

namespace Tavrin::Kyt::Common {

std::wstring GetTimestamp() {
    return FormatTimestamp(Platform::GetLocalTime(), true);
}

std::wstring FormatTimestamp(const Platform::SYSTEMTIME& time, bool withMilliseconds) {
    // The year is unpadded, and the other fields are padded to two digits; the milliseconds are
    // padded to three.
    std::wstring text = Text::FormatPrintf(L"%u-%02u-%02u_%02u-%02u-%02u", unsigned{time.wYear},
                                           unsigned{time.wMonth}, unsigned{time.wDay}, unsigned{time.wHour},
                                           unsigned{time.wMinute}, unsigned{time.wSecond});
    if (withMilliseconds) {
        text += Text::FormatPrintf(L"-%03u", unsigned{time.wMilliseconds});
    }
    return text;
}

Platform::SYSTEMTIME ParseTimestamp(const std::wstring& text) {
    // All seven fields are required. A stamp without milliseconds, or any other text, returns a
    // value-initialised SYSTEMTIME.
    static const std::wregex c_form(LR"(^(\d+)-(\d+)-(\d+)_(\d+)-(\d+)-(\d+)-(\d+)$)");
    std::wsmatch match;
    if (!std::regex_match(text, match, c_form)) {
        return {};
    }
    const auto field = [&](std::size_t group) {
        try {
            // Values that fit an int but exceed 65535 wrap when cast to std::uint16_t.
            return static_cast<std::uint16_t>(std::stoi(match[group].str()));
        } catch (const std::out_of_range&) {
            // Rethrown with a fixed message. Other errors from stoi cannot occur, because the
            // regex admits only digits.
            throw std::out_of_range("stoi argument out of range");
        }
    };
    Platform::SYSTEMTIME parsed;
    parsed.wYear = field(1);
    parsed.wMonth = field(2);
    parsed.wDay = field(3);
    parsed.wHour = field(4);
    parsed.wMinute = field(5);
    parsed.wSecond = field(6);
    parsed.wMilliseconds = field(7);
    Platform::FILETIME fileTime;
    Platform::SYSTEMTIME complete;
    // The round trip through FILETIME returns the system's normalised time. If either conversion
    // fails, for example on an impossible date, the fields are returned as parsed.
    if (!Platform::SystemTimeToFileTime(parsed, fileTime) ||
        !Platform::FileTimeToSystemTime(fileTime, complete)) {
        return parsed;
    }
    return complete;
}

} // namespace Tavrin::Kyt::Common
