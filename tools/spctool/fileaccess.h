// Why a file cannot be read, in the user's words, from the system's own answer: the error code that a
// host error carries, or the file looked at before it is read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Tavrin {
class CTavrinException;
}

namespace Spctool {

// "no such file", "permission denied", "is a folder, not a file" ...; nothing when path opens for reading
// as a regular file.
std::optional<std::string> ReadProblem(const std::string& path);

// Raises UserError "PATH: problem" when path cannot be read.
void RequireReadable(const std::string& path);

// The user's words for the system error that error carries (no such file, permission denied, no space
// left ...), or nothing when it carries none.
std::optional<std::string> SystemCause(const Tavrin::CTavrinException& error);

// Raises UserError "PATH: CAUSE", or "PATH: WHAT: CAUSE" where what is given, with the full error for
// --verbose, when error carries a system error; returns otherwise.
void RefuseWithSystemCause(const std::string& path, const Tavrin::CTavrinException& error,
                           std::string_view what = {});

// Why the folder that is to hold path cannot take a new file there ("no such folder", "permission
// denied"); nothing when it can, or when a file that this user may write is there already (it is then
// rewritten in place).
std::optional<std::string> FolderProblem(const std::string& path);

} // namespace Spctool
