#include "platform/filelock.h"

#include "diagnostics/tavrinexception.h"
#include "platform/systemerror.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>

namespace Tavrin::Platform {

namespace {

struct flock WholeFile(LockKind kind) {
    struct flock lock {};
    lock.l_type = kind == LockKind::Exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    lock.l_pid = 0;
    return lock;
}

[[noreturn]] void RaiseErrno(int number, const std::wstring& location) {
    Platform::RaiseErrno(number, L"", location);
}

// Takes the lock if no other open file holds a conflicting one; false if one does.
bool TryLock(const FileDescriptor& file, LockKind kind) {
    struct flock lock = WholeFile(kind);
    while (::fcntl(file.Get(), F_OFD_SETLK, &lock) != 0) {
        if (errno == EAGAIN || errno == EACCES) {
            return false;
        }
        if (errno != EINTR) {
            RaiseErrno(errno, TAVRIN_LOCATION());
        }
    }
    return true;
}

void WaitForLock(const FileDescriptor& file, LockKind kind) {
    struct flock lock = WholeFile(kind);
    while (::fcntl(file.Get(), F_OFD_SETLKW, &lock) != 0) {
        if (errno != EINTR) {
            RaiseErrno(errno, TAVRIN_LOCATION());
        }
    }
}

FileStatus StatusOf(const FileDescriptor& file) {
    std::error_code error;
    const FileStatus status = GetFileStatus(file, error);
    if (error) {
        RaiseErrno(error.value(), TAVRIN_LOCATION());
    }
    return status;
}

// Whether path still names the open file of that status.
bool StillNamed(const std::filesystem::path& path, const FileStatus& opened) {
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) {
        return false;
    }
    return opened.device == static_cast<std::uint64_t>(named.st_dev) &&
           opened.inode == static_cast<std::uint64_t>(named.st_ino);
}

} // namespace

std::optional<FileLock> FileLock::Open(const std::wstring& path, FileAccess access,
                                       FileDisposition disposition, LockKind kind, std::error_code& error) {
    return Open(TargetOf(path), access, disposition, kind, error);
}

std::optional<FileLock> FileLock::Open(FileTarget target, FileAccess access, FileDisposition disposition,
                                       LockKind kind, std::error_code& error) {
    for (;;) {
        FileDescriptor file = OpenFileWithoutWaiting(target.path, access, disposition, error);
        if (error) {
            return std::nullopt;
        }
        // The status counts only from when the lock is had: until then a writer may change the file.
        const bool waited = !TryLock(file, kind);
        if (waited) {
            // What opening refuses is refused before waiting.
            CompleteOpening(file, access, StatusOf(file), error);
            if (error) {
                return std::nullopt;
            }
            WaitForLock(file, kind);
        }
        const FileStatus status = StatusOf(file);
        if (!waited) {
            CompleteOpening(file, access, status, error);
            if (error) {
                return std::nullopt;
            }
        }
        // A writer that replaced the file between the open and the lock has unlinked it, even when this
        // call did not wait; after a wait the path itself is checked, which also sees the file renamed
        // away.
        if ((!waited && !status.unlinked) || StillNamed(target.path, status)) {
            return FileLock(std::move(target), std::move(file), status);
        }
    }
}

void FileLock::RefreshStatus() {
    m_status = StatusOf(m_file);
}

bool IsLockedByOther(const FileDescriptor& file, LockKind kind) {
    struct flock lock = WholeFile(kind);
    if (::fcntl(file.Get(), F_OFD_GETLK, &lock) != 0) {
        RaiseErrno(errno, TAVRIN_LOCATION());
    }
    return lock.l_type != F_UNLCK;
}

} // namespace Tavrin::Platform
