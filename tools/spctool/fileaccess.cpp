/*
 * Turns system error numbers into the user's words, both by asking the system about a path before
 * it is read or written and by looking into the codes that an already raised CTavrinException
 * carries. Where words exist the callers raise UserError "PATH: words", otherwise they fall back
 * to the error number or to the error itself.
 */
#include "fileaccess.h"

#include "usererror.h"

#include "diagnostics/tavrinexception.h"
#include "platform/systemerror.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace Spctool {

namespace {

// The user's words for a system error number; nothing for one without such words.
std::optional<std::string> Words(int number) {
    // Numbers without a case give nothing, so the caller chooses its own fallback, such as the
    // bare number.
    switch (number) {
    case ENOENT:
        return "no such file";
    case ENOTDIR:
        return "no such file (a part of the path is no folder)";
    case EACCES:
    case EPERM:
        return "permission denied";
    case ENOSPC:
        return "no space left on the device";
    case EROFS:
        return "the file system is read-only";
    case EISDIR:
        return "is a folder, not a file";
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<std::string> ReadProblem(const std::string& path) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the descriptor is only used
    // for fstat and closed at once.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        // errno is saved before Words or string building can change it.
        const int number = errno;
        if (const auto words = Words(number)) {
            return words;
        }
        return "cannot be opened (system error " + std::to_string(number) + ")";
    }
    struct stat status {};
    // When fstat fails the file's type is unknown and no problem is reported.
    const bool known = ::fstat(descriptor, &status) == 0;
    ::close(descriptor);
    // A folder is tested first so it gets its own words rather than the general not-a-regular-file
    // answer.
    if (known && S_ISDIR(status.st_mode)) {
        return "is a folder, not a file";
    }
    if (known && !S_ISREG(status.st_mode)) {
        return "is not a regular file";
    }
    return std::nullopt;
}

void RequireReadable(const std::string& path) {
    if (const auto problem = ReadProblem(path)) {
        throw UserError(path + ": " + *problem);
    }
}

std::optional<std::string> SystemCause(const Tavrin::CTavrinException& error) {
    // The module's own codes (cannot open ...) carry the system's answer beside them.
    for (const int number : {ENOENT, ENOTDIR, EACCES, ENOSPC, EROFS, EISDIR}) {
        const auto code = Tavrin::Platform::HResultFromErrno(number);
        if (error.GetHResult() == code || error.GetSystemError() == code) {
            return Words(number);
        }
    }
    return std::nullopt;
}

void RefuseWithSystemCause(const std::string& path, const Tavrin::CTavrinException& error,
                           std::string_view what) {
    if (const auto cause = SystemCause(error)) {
        // Without a cause nothing is raised and the caller must still deal with the error itself.
        throw UserError(path + ": " + (what.empty() ? "" : std::string(what) + ": ") + *cause,
                        FullError(error));
    }
}

std::optional<std::string> FolderProblem(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has no parent, so "out.spc" is checked in "." while "data/out.spc" is
    // checked in "data".
    const std::string folder = parent.empty() ? "." : parent.string();
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        // Any stat failure other than EACCES is reported as a missing folder.
        return errno == EACCES ? "permission denied for the folder " + folder : "no such folder " + folder;
    }
    if (!S_ISDIR(status.st_mode)) {
        return folder + " is not a folder";
    }
    // Both checks must fail: a file that exists and is writable is accepted even where the folder
    // takes no new file.
    if (::access(folder.c_str(), W_OK | X_OK) != 0 && ::access(path.c_str(), W_OK) != 0) {
        return "permission denied: the folder " + folder + " takes no new file";
    }
    return std::nullopt;
}

} // namespace Spctool
