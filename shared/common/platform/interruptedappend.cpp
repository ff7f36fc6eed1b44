#include "platform/interruptedappend.h"

#include "diagnostics/tavrinexception.h"
#include "platform/systemerror.h"

#include <cerrno>
#include <unistd.h>

namespace Tavrin::Platform {

namespace {

void WriteAt(const FileDescriptor& file, const std::wstring& path, std::uint64_t offset,
             std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(file.Get(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            RaiseErrno(written < 0 ? errno : EIO, path, TAVRIN_LOCATION());
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += static_cast<std::uint64_t>(written);
    }
}

} // namespace

bool RollBackInterruptedAppend(FileLock& lock, const std::wstring& path) {
    const auto journalPath = FindJournal(lock.File(), path);
    if (!journalPath) {
        return false;
    }
    const auto content = ReadJournal(*journalPath, lock.File());
    if (!content) {
        // The file is as it is; whatever stands at the journal's place is not touched.
        ForgetJournal(lock.File(), *journalPath);
        return false;
    }
    for (const auto& [offset, bytes] : content->regions) {
        WriteAt(lock.File(), path, offset, bytes);
    }
    if (::ftruncate(lock.File().Get(), static_cast<off_t>(content->oldSize)) != 0 ||
        ::fsync(lock.File().Get()) != 0) {
        RaiseErrno(errno, path, TAVRIN_LOCATION());
    }
    RemoveJournal(lock.File(), path, *journalPath);
    lock.RefreshStatus();
    return true;
}

std::optional<JournalContent> ReadInterruptedAppend(const FileDescriptor& file, const std::wstring& path) {
    const auto journalPath = FindJournal(file, path);
    return journalPath ? ReadJournal(*journalPath, file) : std::nullopt;
}

} // namespace Tavrin::Platform
