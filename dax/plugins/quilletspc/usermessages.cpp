/*
 * Maps each UserMessage number to its template and raises CTavrinException with the number as %1
 * and, in the overloads that take a file name, the name as %2. The error_code overload turns the
 * cause into an HRESULT and passes it to the last overload, which attaches it as the system error.
 * The template array must keep the enum's order, since a template's index is its number less the
 * first number.
 */
#include "usermessages.h"

#include "diagnostics/tavrinexception.h"
#include "platform/systemerror.h"

#include <array>
#include <cstddef>
#include <string>

namespace Tavrin::Kyt::QuilletSpc {

namespace {

constexpr int c_firstUserMessage = 42000;

// In the order of their numbers, from 42000 on.
constexpr std::array<std::wstring_view, 7> c_templates = {
    L"DaxErrorCode %1: QuilletSPC - Unknown X unit.",
    L"DaxErrorCode %1: QuilletSPC - Unknown Y unit.",
    L"DaxErrorCode %1: QuilletSPC - Unknown X type.",
    L"DaxErrorCode %1: QuilletSPC - Unknown Y type.",
    L"DaxErrorCode %1: QuilletSPC - Cannot open %2 for output.",
    L"DaxErrorCode %1: QuilletSPC - Cannot open %2 for reading.",
    L"DaxErrorCode %1: QuilletSPC - SPC file does not contain a binary log. \n%2",
};

} // namespace

std::wstring_view UserMessageTemplate(UserMessage message) {
    // Example: CannotOpenForReading, 42005, gives index 5, the sixth template. A value below 42000
    // wraps to a huge size_t, so CheckCondition refuses it as it refuses one past the end.
    const auto index = static_cast<std::size_t>(static_cast<int>(message) - c_firstUserMessage);
    CheckCondition(index < c_templates.size());
    return c_templates[index];
}

void RaiseUserMessage(UserMessage message) {
    // to_wstring writes the number in decimal, filling %1.
    CTavrinException(std::wstring(UserMessageTemplate(message)))
        .WithArgs(std::to_wstring(static_cast<int>(message)))
        .Throw();
}

void RaiseUserMessage(UserMessage message, std::wstring_view fileName) {
    CTavrinException(std::wstring(UserMessageTemplate(message)))
        .WithArgs(std::to_wstring(static_cast<int>(message)), std::wstring(fileName))
        .Throw();
}

} // namespace Tavrin::Kyt::QuilletSpc

namespace Tavrin::Kyt::QuilletSpc {

void RaiseUserMessage(UserMessage message, std::wstring_view fileName, const std::error_code& cause) {
    // An empty error_code passes 0 as the system error; any other goes through HResultFromErrno.
    RaiseUserMessage(message, fileName, cause ? Platform::HResultFromErrno(cause.value()) : 0);
}

void RaiseUserMessage(UserMessage message, std::wstring_view fileName, HRESULT systemError) {
    CTavrinException(std::wstring(UserMessageTemplate(message)))
        .WithArgs(std::to_wstring(static_cast<int>(message)), std::wstring(fileName))
        .WithSystemError(systemError)
        .Throw();
}

} // namespace Tavrin::Kyt::QuilletSpc
