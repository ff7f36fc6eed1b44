/*
 * Turns exceptions into spctool's one-line reports on standard error and picks the exit code.
 * ReportError sorts each error by type: a UserError brings its own detail and exit code, and a
 * CTavrinException is reworded by PlainMessage with FullError as its detail. Any other exception
 * prints its what() with the failure code. The detail appears only after SetVerbose(true).
 */
#include "usererror.h"

#include "fileaccess.h"

#include "diagnostics/tavrinexception.h"
#include "platform/unicode.h"

#include <cstdio>

namespace Spctool {

using Tavrin::CTavrinException;
using Tavrin::Platform::ToUtf8;

namespace {

// Shared by every report; it is false until SetVerbose turns it on.
bool g_verbose = false;

} // namespace

void SetVerbose(bool verbose) noexcept {
    g_verbose = verbose;
}

int ReportError(const std::exception& error) {
    std::string message = error.what();
    std::string detail;
    int code = c_failureExitCode;
    if (const auto* user = dynamic_cast<const UserError*>(&error)) {
        detail = user->Detail();
        code = user->ExitCode();
    } else if (const auto* host = dynamic_cast<const CTavrinException*>(&error)) {
        message = PlainMessage(*host);
        detail = FullError(*host);
    }
    std::fprintf(stderr, "spctool: %s\n", message.c_str());
    if (g_verbose && !detail.empty()) {
        std::fprintf(stderr, "%s\n", detail.c_str());
    }
    return code;
}

std::string FullError(const CTavrinException& error) {
    char code[32];
    // The code prints as eight upper-case hex digits, so 5 prints as "0x00000005".
    std::snprintf(code, sizeof(code), "0x%08X", static_cast<unsigned>(error.GetHResult()));
    return std::string("host error ") + code + ": " + error.what();
}

std::string PlainMessage(const CTavrinException& error) {
    if (error.GetHResult() == Tavrin::c_hrCheckFailed) {
        return "the module refused the input in a check of its own (--verbose shows which)";
    }
    // Text written for users wins over the generic message; the system cause, when there is one,
    // follows in parentheses.
    std::string message = ToUtf8(error.GetText().empty() ? error.GetMessage() : error.GetText());
    if (const auto cause = SystemCause(error)) {
        message += " (" + *cause + ")";
    }
    return message;
}

} // namespace Spctool
