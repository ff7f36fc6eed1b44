/*
 * Replaces a file whole, either by renaming a complete temporary file over it or by rewriting it
 * in place. ReplaceFileContent takes the exclusive lock on an existing file when the caller gives
 * none. It then gathers the facts about the file and its folder. MustReplaceInPlace chooses
 * between the two ways: a rewrite in place goes through RewriteRestorably under the lock, and
 * every other case goes through ReplaceByRename.
 */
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

void ReplaceByRename(const std::filesystem::path& target, const std::wstring& path, std::string_view content,
                     Flush flush) {
    std::error_code error;
    // The temporary file is created in the target's folder, because a rename cannot move a file
    // between file systems.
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
    // A file that does not exist yet is always created by rename.
    if (!facts.exists) {
        return false;
    }
    // For example, a file with two hard links has links 2 and is rewritten in place, so that both
    // names see the new content.
    return facts.links > 1 || facts.owner != facts.user || facts.group != facts.newFileGroup ||
           !facts.folderTakesNewEntry;
}

ReplacementFacts GatherReplacementFacts(const std::filesystem::path& target) {
    ReplacementFacts facts;
    // Effective ids, the owner and group that a new file made by this process would get.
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

void ReplaceFileContent(const std::wstring& path, std::string_view content, const FileLock* lock) {
    ReplaceFileContent(path, content, lock, Flush::ToDisk);
}

void ReplaceFileContent(const std::wstring& path, std::string_view content, const FileLock* lock,
                        Flush flush) {
    if (lock != nullptr) {
        // With a lock, the lock's target is used and path is not resolved again.
        ReplaceFileContent(lock->Target(), content, lock, flush);
    } else {
        ReplaceFileContent(TargetOf(path), content, nullptr, flush);
    }
}

void ReplaceFileContent(const FileTarget& target, std::string_view content, const FileLock* lock,
                        Flush flush) {
    std::optional<FileLock> ownLock;
    struct stat status {};
    // A lock is taken only when the file exists now; if it is gone by the time it is opened, the
    // missing-file error is ignored and the file is created by rename without a lock.
    if (lock == nullptr && ::stat(target.path.c_str(), &status) == 0) {
        std::error_code error;
        ownLock = FileLock::Open(target, FileAccess::ReadWrite, FileDisposition::OpenExisting,
                                 LockKind::Exclusive, error);
        if (!ownLock && error != std::errc::no_such_file_or_directory) {
            RaiseFileError(error, target.name, TAVRIN_LOCATION());
        }
        lock = ownLock ? &*ownLock : nullptr;
    }
    // Without a lock the file did not exist, so the rename is always used.
    if (lock != nullptr && MustReplaceInPlace(GatherReplacementFacts(target.resolved))) {
        RewriteRestorably(*lock, content);
        return;
    }
    ReplaceByRename(target.resolved, target.name, content, flush);
}

} // namespace Tavrin::Platform
