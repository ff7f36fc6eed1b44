// The plug-in's numbered messages to the user. They carry no source location: the user meets them in
// daily work (an unknown unit, a file that cannot be opened, a file without binary log).
#pragma once

#include "platform/hresult.h"

#include <string_view>
#include <system_error>

namespace Tavrin::Kyt::QuilletSpc {

enum class UserMessage : int {
    UnknownXUnit = 42000,
    UnknownYUnit = 42001,
    UnknownXType = 42002,
    UnknownYType = 42003,
    CannotOpenForOutput = 42004,
    CannotOpenForReading = 42005,
    NoBinaryLog = 42006,
};

// The message template, with %1 for the number and, where the message names a file, %2 for it.
std::wstring_view UserMessageTemplate(UserMessage message);

// Raises CTavrinException with the message, %1 being the number in decimal.
[[noreturn]] void RaiseUserMessage(UserMessage message);
// The same with %2 filled, for the messages that name a file.
[[noreturn]] void RaiseUserMessage(UserMessage message, std::wstring_view fileName);
// The same carrying the system's cause, as GetSystemError gives it to the host (nothing for no error).
[[noreturn]] void RaiseUserMessage(UserMessage message, std::wstring_view fileName,
                                   const std::error_code& cause);
[[noreturn]] void RaiseUserMessage(UserMessage message, std::wstring_view fileName, HRESULT systemError);

} // namespace Tavrin::Kyt::QuilletSpc
