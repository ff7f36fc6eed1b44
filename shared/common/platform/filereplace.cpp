#include "platform/filereplace.h"

#include "diagnostics/tavrinexception.h"
#include "platform/files.h"
#include "platform/restorablewrites.h"
#include "platform/temporaryfile.h"

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavrin::Platform {

namespace {

std::filesystem::path FolderOf(const std::filesystem::path& target) {
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

void ReplaceByRename(const std::filesystem::path& target, const std::wstring& path, std::string_view content,
                     Flush flush) {
    std::error_code error;
    auto temporary = TemporaryFile::Create(FromSystemPath(FolderOf(target)), "TMP", error);
    if (!temporary) {
        RaiseFileError(error, path, TAVRIN_LOCATION());
    }
    if (const auto failed = WriteFullyAt(temporary->File(), 0, std::as_bytes(std::span(content)))) {
        RaiseFileError(failed, path, TAVRIN_LOCATION());
    }
    temporary->Replace(FromSystemPath(target), flush);
}

} // namespace

bool MustReplaceInPlace(const ReplacementFacts& facts) noexcept {
    if (!facts.exists) {
        return false;
    }
    return facts.links > 1 || facts.owner != facts.user || facts.group != facts.newFileGroup ||
           !facts.folderTakesNewEntry;
}

ReplacementFacts GatherReplacementFacts(const std::filesystem::path& target) {
    ReplacementFacts facts;
    facts.user = ::geteuid();
    facts.newFileGroup = ::getegid();
    const std::filesystem::path folder = FolderOf(target);
    struct stat folderStatus {};
    const bool folderKnown = ::stat(folder.c_str(), &folderStatus) == 0;
    // A folder with the set-group-ID bit gives new files its own group.
    if (folderKnown && (folderStatus.st_mode & S_ISGID) != 0) {
        facts.newFileGroup = folderStatus.st_gid;
    }
    struct stat status {};
    facts.exists = ::stat(target.c_str(), &status) == 0;
    if (facts.exists) {
        facts.links = status.st_nlink;
        facts.owner = status.st_uid;
        facts.group = status.st_gid;
    }
    // In a sticky folder only the file's or the folder's owner may rename over the file.
    const bool stickyKeeps = folderKnown && (folderStatus.st_mode & S_ISVTX) != 0 && facts.exists &&
                             facts.user != 0 && facts.user != facts.owner &&
                             facts.user != folderStatus.st_uid;
    facts.folderTakesNewEntry = folderKnown && ::access(folder.c_str(), W_OK | X_OK) == 0 && !stickyKeeps;
    return facts;
}

std::filesystem::path ResolveReplacementTarget(const std::wstring& path) {
    std::filesystem::path target = ToSystemPath(path);
    // A link to a link is followed to its end; a loop is left to the open to refuse.
    for (int depth = 0; depth < 40; ++depth) {
        struct stat status {};
        if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            break;
        }
        std::error_code error;
        const std::filesystem::path link = std::filesystem::read_symlink(target, error);
        if (error) {
            break;
        }
        target = link.is_absolute() ? link : FolderOf(target) / link;
    }
    return target;
}

void ReplaceFileContent(const std::wstring& path, std::string_view content, const FileLock* lock) {
    ReplaceFileContent(path, content, lock, Flush::ToDisk);
}

void ReplaceFileContent(const std::wstring& path, std::string_view content, const FileLock* lock,
                        Flush flush) {
    std::optional<FileLock> ownLock;
    if (lock == nullptr && GetFileAttributes(path).has_value()) {
        std::error_code error;
        ownLock = FileLock::Open(path, FileAccess::ReadWrite, FileDisposition::OpenExisting,
                                 LockKind::Exclusive, error);
        if (!ownLock && error != std::errc::no_such_file_or_directory) {
            RaiseFileError(error, path, TAVRIN_LOCATION());
        }
        lock = ownLock ? &*ownLock : nullptr;
    }
    const std::filesystem::path target = ResolveReplacementTarget(path);
    if (lock != nullptr && MustReplaceInPlace(GatherReplacementFacts(target))) {
        RewriteRestorably(lock->File(), path, content);
        return;
    }
    ReplaceByRename(target, path, content, flush);
}

} // namespace Tavrin::Platform
