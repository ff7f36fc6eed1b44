// Advisory locks on open files: a writer holds an exclusive lock on the file it changes, a reader a
// shared one while it reads. They are open-file-description locks, so two opens in one process exclude
// each other as two processes do, and a lock ends when the descriptor that holds it is closed.
#pragma once

#include "platform/files.h"
#include "platform/filetarget.h"

#include <optional>
#include <string>
#include <system_error>

namespace Tavrin::Platform {

enum class LockKind { Shared, Exclusive };

class FileLock {
public:
    // Opens path, waits for the lock on the whole file and returns the open, locked file. A writer that
    // replaces a file by rename holds the lock on the old file until the rename is done; so when the
    // file that was locked has been replaced or removed by then, the file that the path names now is
    // opened and locked instead. Nullopt with error set when the file cannot be opened; a failing lock
    // raises CTavrinException.
    static std::optional<FileLock> Open(const std::wstring& path, FileAccess access,
                                        FileDisposition disposition, LockKind kind, std::error_code& error);
    // The same, for the target of an operation that has reached its path already.
    static std::optional<FileLock> Open(FileTarget target, FileAccess access, FileDisposition disposition,
                                        LockKind kind, std::error_code& error);

    const FileDescriptor& File() const noexcept { return m_file; }
    // The path that the file was opened by, and the file that it leads to.
    const FileTarget& Target() const noexcept { return m_target; }
    // The file's status as it was once the lock was had; under the lock no writer changes it.
    const FileStatus& Status() const noexcept { return m_status; }
    // Takes the status again, after the holder of the lock has changed the file.
    void RefreshStatus();

private:
    FileLock(FileTarget target, FileDescriptor file, const FileStatus& status) noexcept
        : m_target(std::move(target)), m_file(std::move(file)), m_status(status) {}

    FileTarget m_target;
    FileDescriptor m_file;
    FileStatus m_status;
};

// Whether another open file holds a lock that a lock of this kind on file would conflict with; nothing
// is locked by asking.
bool IsLockedByOther(const FileDescriptor& file, LockKind kind);

} // namespace Tavrin::Platform
