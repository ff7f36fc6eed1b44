// System errors as hosts know them: each errno value has the Windows error code that a host of the
// module compares with (IgnoreErrors(5), an HRESULT 0x80070005), while the message stays the system's own.
#pragma once

#include "platform/hresult.h"

#include <cstdint>
#include <optional>
#include <string>

#include "platform/windowsmacros_push.h"

namespace Tavrin::Platform {

// The Windows error code for a system error number; none when hosts know no counterpart.
std::optional<std::uint32_t> WindowsErrorOf(int number) noexcept;

// A system error number as an HRESULT: its Windows code in facility WIN32, or E_FAIL when it has none.
// 0 is S_OK.
HRESULT HResultFromErrno(int number) noexcept;

// The system error number that a Windows code stands for (the first that the table maps to it), 0 when
// none does.
int ErrnoOfWindowsError(std::uint32_t code) noexcept;

// The system's own text for an error number; empty when the system has none.
std::wstring ErrnoText(int number);

// The system's text for an error number followed by what it concerns: "text (path)".
std::wstring ErrnoText(int number, const std::wstring& what);

// Raises the system error as a CTavrinException: its HRESULT, the system's text (with what in
// parentheses, when given) and the location.
[[noreturn]] void RaiseErrno(int number, const std::wstring& what, const std::wstring& location);

} // namespace Tavrin::Platform

#include "platform/windowsmacros_pop.h"
