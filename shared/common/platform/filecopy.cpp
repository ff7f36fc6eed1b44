/*
 * Copies a file's content through the kernel's copy_file_range. It falls back to reads and writes
 * through a 64 KiB buffer when the kernel refuses before any byte is copied. Both paths advance
 * the same count of copied bytes. The target is then truncated to that count, which drops old
 * content beyond it.
 */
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
    RaiseFileError(LastError(), path, location);
}

// The kernel copies without the bytes passing through this process; false, with nothing copied, where
// the file systems do not support it.
bool CopyInKernel(const FileDescriptor& source, const FileDescriptor& target, off_t& copied,
                  const std::wstring& targetPath) {
    for (;;) {
        // Explicit offsets are passed, so neither descriptor's file position is used or moved.
        off_t in = copied;
        off_t out = copied;
        // At most 1 GiB (1 << 30 bytes) per call; the loop continues until a call returns zero at
        // the end of the source.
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
        // Falling back is allowed only before any byte has been copied; an error after a partial
        // copy raises instead.
        if (copied == 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
            return false;
        }
        RaiseLastError(targetPath, TAVRIN_LOCATION());
    }
}

void CopyThroughBuffer(const FileDescriptor& source, const FileDescriptor& target, off_t& copied,
                       const std::wstring& targetPath) {
    std::array<std::byte, 1 << 16> buffer{};
    for (;;) {
        const ReadResult read = ReadFullyAt(source, static_cast<std::uint64_t>(copied), buffer);
        if (read.error) {
            RaiseFileError(read.error, targetPath, TAVRIN_LOCATION());
        }
        const auto bytes = std::span(buffer).first(read.count);
        if (const auto error = WriteFullyAt(target, static_cast<std::uint64_t>(copied), bytes)) {
            RaiseFileError(error, targetPath, TAVRIN_LOCATION());
        }
        copied += static_cast<off_t>(read.count);
        // A read shorter than the buffer is taken as the end; a source whose size is a multiple of
        // 64 KiB ends with one read of zero bytes that writes nothing.
        if (read.count < buffer.size()) {
            return;
        }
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
