/*
 * Path helpers for the saving code: a length check against MAX_PATH, joining with lexical
 * normalisation, and directory creation that makes missing parents first.
 */
#include "pathhelper.h"

#include "diagnostics/tavrinexception.h"
#include "platform/files.h"
#include "platform/systemerror.h"

#include <cerrno>
#include <cstdint>
#include <sys/stat.h>

namespace Tavrin::Kyt::Common {

namespace {

// The path without its last component, separators at its end ignored.
std::wstring Parent(const std::wstring& path) {
    // Examples: "a/b/c/" gives end at 'c', separator 3 and parentEnd 2, so "a/b". "/a" gives
    // separator 0 with nothing before it, so "/". "a" has no separator, so the result is empty.
    const auto end = path.find_last_not_of(L"\\/");
    if (end == std::wstring::npos) {
        return {};
    }
    const auto separator = path.find_last_of(L"\\/", end);
    if (separator == std::wstring::npos) {
        return {};
    }
    const auto parentEnd = path.find_last_not_of(L"\\/", separator);
    // The root keeps its separator.
    return parentEnd == std::wstring::npos ? path.substr(0, 1) : path.substr(0, parentEnd + 1);
}

} // namespace

void CheckPathLength(const std::wstring& path) {
    if (path.size() <= MAX_PATH) {
        return;
    }
    constexpr std::uint32_t c_nameTooLong = 206; // ERROR_FILENAME_EXCED_RANGE
    // The message's 260 is the value of MAX_PATH that the test above compares against.
    CTavrinException::FromCode(
        HResultFromWin32(c_nameTooLong),
        L"The path '%1' is %2 characters long; a path may have at most 260 characters.")
        .WithArgs(path, static_cast<std::uint32_t>(path.size()))
        .SetLocation(TAVRIN_LOCATION())
        .Throw();
}

std::wstring PathCombineW(const std::wstring& dir, const std::wstring& file) {
    // The length is checked on the plain joined text before normalisation. With an empty
    // directory, only the file part is checked.
    CheckPathLength(dir.empty() ? file : dir + L"/" + file);
    const auto joined = Platform::ToSystemPath(dir) / Platform::ToSystemPath(file);
    // lexically_normal removes "." components, resolves ".." against earlier components and merges
    // repeated separators, without touching the file system.
    return Platform::FromSystemPath(joined.lexically_normal());
}

void CreateDirectoryW(const std::wstring& path) {
    if (const auto attributes = Platform::GetFileAttributes(path); attributes && attributes->directory) {
        return;
    }
    // The recursion climbs until Parent yields an empty string, then creates the directories from
    // the top down.
    if (const std::wstring parent = Parent(path); !parent.empty()) {
        CreateDirectoryW(parent);
    }
    // EEXIST is accepted so that a directory made meanwhile by another process does not count as a
    // failure.
    if (::mkdir(Platform::ToSystemPath(path).c_str(), 0777) != 0 && errno != EEXIST) {
        // errno is copied at once, because building the exception could change it.
        const int error = errno;
        CTavrinException(L"Error creating directory " + path)
            .WithSystemError(Platform::HResultFromErrno(error))
            .SetLocation(TAVRIN_LOCATION())
            .Throw();
    }
}

} // namespace Tavrin::Kyt::Common
