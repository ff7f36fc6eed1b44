#include "platform/filecopy.h"

#include "diagnostics/tavrinexception.h"

#include <array>
#include <cerrno>
#include <sys/types.h>
#include <system_error>
#include <unistd.h>

namespace Tavrin::Platform {

namespace {

[[noreturn]] void RaiseLastError(const std::wstring& path, const std::wstring& location) {
    RaiseFileError(std::error_code(errno, std::system_category()), path, location);
}

// The kernel copies without the bytes passing through this process; false, with nothing copied, where
// the file systems do not support it.
bool CopyInKernel(const FileDescriptor& source, const FileDescriptor& target, off_t& copied,
                  const std::wstring& targetPath) {
    for (;;) {
        off_t in = copied;
        off_t out = copied;
        const ssize_t count = ::copy_file_range(source.Get(), &in, target.Get(), &out, 1 << 30, 0);
        if (count > 0) {
            copied += count;
            continue;
        }
        if (count == 0) {
            return true;
        }
        if (errno == EINTR) {
            continue;
        }
        if (copied == 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
            return false;
        }
        RaiseLastError(targetPath, TAVRIN_LOCATION());
    }
}

void CopyThroughBuffer(const FileDescriptor& source, const FileDescriptor& target, off_t& copied,
                       const std::wstring& targetPath) {
    std::array<char, 1 << 16> buffer{};
    for (;;) {
        const ssize_t count = ::pread(source.Get(), buffer.data(), buffer.size(), copied);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            RaiseLastError(targetPath, TAVRIN_LOCATION());
        }
        if (count == 0) {
            return;
        }
        for (ssize_t done = 0; done < count;) {
            const ssize_t written = ::pwrite(target.Get(), buffer.data() + done,
                                             static_cast<std::size_t>(count - done), copied + done);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written < 0) {
                RaiseLastError(targetPath, TAVRIN_LOCATION());
            }
            done += written;
        }
        copied += count;
    }
}

} // namespace

void CopyFileContent(const FileDescriptor& source, const FileDescriptor& target,
                     const std::wstring& targetPath) {
    off_t copied = 0;
    if (!CopyInKernel(source, target, copied, targetPath)) {
        CopyThroughBuffer(source, target, copied, targetPath);
    }
    if (::ftruncate(target.Get(), copied) != 0) {
        RaiseLastError(targetPath, TAVRIN_LOCATION());
    }
}

} // namespace Tavrin::Platform
