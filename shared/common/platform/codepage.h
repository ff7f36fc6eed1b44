// The thread's ANSI code page: 8-bit text in SPC files and narrow messages go through it.
#pragma once

#include <string>
#include <string_view>

namespace Tavrin::Platform {

inline constexpr std::string_view c_defaultAnsiCodePage = "WINDOWS-1252";

// The code page of the calling thread (an iconv name); the default until a thread sets its own.
std::string AnsiCodePage();

// Sets the calling thread's code page; an empty name returns to the default. A name that iconv does not
// know raises CTavrinException.
void SetThreadAnsiCodePage(std::string_view name);

// Wide text to the thread's code page; a character without a mapping becomes '?'.
std::string ToAnsi(std::wstring_view text);

// Text in the thread's code page to wide text; a byte without a mapping becomes U+FFFD.
std::wstring FromAnsi(std::string_view text);

} // namespace Tavrin::Platform
