#include "platform/filelock.h"

#include "diagnostics/tavrinexception.h"

#include <cerrno>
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
    CTavrinException(HResultFromWin32(static_cast<std::uint32_t>(number)), L"").SetLocation(location).Throw();
}

void WaitForLock(const FileDescriptor& file, LockKind kind) {
    struct flock lock = WholeFile(kind);
    while (::fcntl(file.Get(), F_OFD_SETLKW, &lock) != 0) {
        if (errno != EINTR) {
            RaiseErrno(errno, TAVRIN_LOCATION());
        }
    }
}

// Whether path still names the open file.
bool StillNamed(const std::wstring& path, const FileDescriptor& file) {
    struct stat opened {};
    struct stat named {};
    if (::fstat(file.Get(), &opened) != 0) {
        RaiseErrno(errno, TAVRIN_LOCATION());
    }
    if (::stat(ToSystemPath(path).c_str(), &named) != 0) {
        return false;
    }
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

std::optional<FileLock> FileLock::Open(const std::wstring& path, FileAccess access,
                                       FileDisposition disposition, LockKind kind, std::error_code& error) {
    for (;;) {
        FileDescriptor file = OpenFile(path, access, disposition, error);
        if (error) {
            return std::nullopt;
        }
        WaitForLock(file, kind);
        if (StillNamed(path, file)) {
            return FileLock(std::move(file));
        }
    }
}

bool IsLockedByOther(const FileDescriptor& file, LockKind kind) {
    struct flock lock = WholeFile(kind);
    if (::fcntl(file.Get(), F_OFD_GETLK, &lock) != 0) {
        RaiseErrno(errno, TAVRIN_LOCATION());
    }
    return lock.l_type != F_UNLCK;
}

} // namespace Tavrin::Platform
