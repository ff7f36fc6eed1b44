// The failures spctool reports to its user: one line in the user's words, naming the file and what to do,
// and the host's full error (code, function, file, line) that `--verbose` adds below it.
#pragma once

#include <stdexcept>
#include <string>

namespace Tavrin {
class CTavrinException;
}

namespace Spctool {

// Exit codes: a failure, and a command line that spctool cannot run (unknown option, bad value).
inline constexpr int c_failureExitCode = 1;
inline constexpr int c_usageExitCode = 2;
// A program that SIGINT ended.
inline constexpr int c_interruptedExitCode = 130;

class UserError : public std::runtime_error {
public:
    explicit UserError(const std::string& message, std::string detail = {}, int exitCode = c_failureExitCode)
        : std::runtime_error(message), m_detail(std::move(detail)), m_exitCode(exitCode) {}

    // The host's full error behind the message; empty when there is none.
    const std::string& Detail() const noexcept { return m_detail; }
    int ExitCode() const noexcept { return m_exitCode; }

private:
    std::string m_detail;
    int m_exitCode;
};

// Whether reports carry the host's full error below their first line; set from --verbose.
void SetVerbose(bool verbose) noexcept;

// Reports the error on standard error as spctool reports failures: "spctool: " and the message, then, with
// --verbose, the host's full error. Returns the exit code that the error calls for.
int ReportError(const std::exception& error);

// The host's full error: its code, its message and where it arose.
std::string FullError(const Tavrin::CTavrinException& error);

// The message of an error that no command put in the user's words: the module's own text when it is one
// written for users, else a line that points to --verbose; a failed internal check is never quoted.
std::string PlainMessage(const Tavrin::CTavrinException& error);

} // namespace Spctool
