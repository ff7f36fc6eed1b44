// Message formatting: FormatMessage-style (%1 to %99) and printf-style, both checked against the types
// of the arguments given, and the process-wide string tables that serve texts by resource number.
#pragma once

#include "text/formatarg.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace Tavrin::Text {

// A resource number travels in a string pointer, as Windows' MAKEINTRESOURCE does: values 1 to 0xFFFF
// are numbers. No valid pointer on Linux lies that low.
inline const wchar_t* MakeIntResource(std::uint16_t number) noexcept {
    return reinterpret_cast<const wchar_t*>(static_cast<std::uintptr_t>(number));
}
inline bool IsIntResource(const wchar_t* text) noexcept {
    return reinterpret_cast<std::uintptr_t>(text) <= 0xFFFF;
}

// Both entries format into a wide string. A format given as a resource number is loaded first.
// A placeholder without its argument, or with an argument of another type, raises the
// insufficient-arguments condition check; no formatting reads past what was given.
std::wstring FormatStringV(bool useFormatMessage, const wchar_t* format, std::span<const FormatArg> args);

template <typename... Args> std::wstring FormatString(const wchar_t* format, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    return FormatStringV(true, format, std::span(list, sizeof...(Args)));
}
template <typename... Args> std::wstring FormatString(const std::wstring& format, const Args&... args) {
    return FormatString(format.c_str(), args...);
}

template <typename... Args> std::wstring FormatPrintf(const wchar_t* format, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    return FormatStringV(false, format, std::span(list, sizeof...(Args)));
}
template <typename... Args> std::wstring FormatPrintf(const std::wstring& format, const Args&... args) {
    return FormatPrintf(format.c_str(), args...);
}

// Languages are Windows LCIDs. The user-interface language chooses among string tables.
using LangId = std::uint16_t;
inline constexpr LangId c_languageNeutral = 0;
LangId CurrentUiLanguage() noexcept;
void SetCurrentUiLanguage(LangId language) noexcept;
// The locale name of an LCID ("en-US"), or the LCID in hexadecimal when the table has none.
std::wstring LocaleName(LangId language);

// A string table of a loaded module, registered for as long as the object lives. Look-ups search the
// tables in the order of registration and take the first one of the current language (or of no
// language) that holds the number.
class StringTable {
public:
    StringTable(std::wstring moduleName, LangId language, std::map<std::uint32_t, std::wstring> strings);
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;
    ~StringTable();

private:
    std::uint64_t m_id;
};

// The string resource of that number in the current language; raises the condition check naming the
// modules searched when none holds it.
std::wstring LoadStringResource(std::uint32_t number);

} // namespace Tavrin::Text
