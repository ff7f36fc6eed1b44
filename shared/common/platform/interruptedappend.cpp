#include "platform/interruptedappend.h"

#include "diagnostics/tavrinexception.h"
#include "platform/rollbackjournal.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavrin::Platform {

namespace {

// Room for the journal's own records beside the saved bytes: head, checksum and the regions' offsets and
// lengths.
constexpr std::uint64_t c_journalRecords = 64 * 1024;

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
    const FileStatus file = GetFileStatus(lock.File(), error);
    if (error) {
        RaiseFileError(error, path, TAVRIN_LOCATION());
    }
    // The saved bytes lie within the old length, and a change in place never leaves the file shorter than
    // that: a journal longer than the file and its records is none, and is not read into memory.
    const bool plausible = S_ISREG(journalStatus.st_mode) &&
                           static_cast<std::uint64_t>(journalStatus.st_size) <= file.size + c_journalRecords;
    const auto content = plausible ? DecodeJournal(ReadAll(journal)) : std::nullopt;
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
