/*
 * Puts a file back from its rollback journal, or just returns that journal's content. The journal
 * is found through the file's mark or the name beside the file. It is used only when ReadJournal
 * accepts it for this file. A failed write or flush raises before the journal is removed.
 */
#include "platform/interruptedappend.h"

#include "diagnostics/tavrinexception.h"
#include "platform/systemerror.h"

#include <cerrno>
#include <unistd.h>

namespace Tavrin::Platform {

bool RollBackInterruptedAppend(FileLock& lock) {
    const std::wstring& path = lock.Target().name;
    const auto journalPath = FindJournal(lock);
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
        if (const auto error = WriteFullyAt(lock.File(), offset, std::as_bytes(std::span(bytes)))) {
            RaiseErrno(error.value(), path, TAVRIN_LOCATION());
        }
    }
    // Saved regions all lie below the old size (DecodeJournal rejects others), so the cut only
    // drops what the append added. The fsync puts both on disk before the journal is removed.
    if (::ftruncate(lock.File().Get(), static_cast<off_t>(content->oldSize)) != 0 ||
        ::fsync(lock.File().Get()) != 0) {
        RaiseErrno(errno, path, TAVRIN_LOCATION());
    }
    RemoveJournal(lock, *journalPath);
    lock.RefreshStatus();
    return true;
}

std::optional<JournalContent> ReadInterruptedAppend(const FileLock& lock) {
    const auto journalPath = FindJournal(lock);
    return journalPath ? ReadJournal(*journalPath, lock.File()) : std::nullopt;
}

} // namespace Tavrin::Platform
