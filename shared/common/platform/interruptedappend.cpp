#include "platform/interruptedappend.h"

#include "diagnostics/tavrinexception.h"
#include "platform/rollbackjournal.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavrin::Platform {

namespace {

std::error_code LastError() {
    return {errno, std::system_category()};
}

void WriteAt(const FileDescriptor& file, const std::wstring& path, std::uint64_t offset,
             std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(file.Get(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            RaiseFileError(written < 0 ? LastError() : std::make_error_code(std::errc::io_error), path,
                           TAVRIN_LOCATION());
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += static_cast<std::uint64_t>(written);
    }
}

} // namespace

bool HasInterruptedAppend(const std::wstring& path) {
    struct stat status {};
    return ::lstat(JournalPath(path).c_str(), &status) == 0;
}

bool RollBackInterruptedAppend(FileLock& lock, const std::wstring& path) {
    std::error_code error;
    const JournalPlace place = FindJournal(path, error);
    if (error) {
        // No folder to look into, no journal in it.
        return false;
    }
    const FileDescriptor journal(
        ::openat(place.folder.Get(), place.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!journal.IsOpen()) {
        if (errno == ENOENT) {
            return false;
        }
        // A symbolic link in the journal's place is never followed.
        if (errno == ELOOP) {
            RemoveJournal(place);
            return false;
        }
        RaiseFileError(LastError(), place.path, TAVRIN_LOCATION());
    }
    struct stat journalStatus {};
    if (::fstat(journal.Get(), &journalStatus) != 0) {
        RaiseFileError(LastError(), place.path, TAVRIN_LOCATION());
    }
    const auto content = S_ISREG(journalStatus.st_mode) ? DecodeJournal(ReadAll(journal)) : std::nullopt;
    const FileStatus file = GetFileStatus(lock.File(), error);
    if (error) {
        RaiseFileError(error, path, TAVRIN_LOCATION());
    }
    if (!content || content->device != file.device || content->inode != file.inode) {
        RemoveJournal(place);
        return false;
    }
    for (const auto& [offset, bytes] : content->regions) {
        WriteAt(lock.File(), path, offset, bytes);
    }
    if (::ftruncate(lock.File().Get(), static_cast<off_t>(content->size)) != 0 ||
        ::fsync(lock.File().Get()) != 0) {
        RaiseFileError(LastError(), path, TAVRIN_LOCATION());
    }
    RemoveJournal(place);
    lock.RefreshStatus();
    return true;
}

} // namespace Tavrin::Platform
