/*
 * Opens, examines, reads and writes files through POSIX calls, taking wide paths and giving errors
 * as std::error_code. OpenFile runs OpenFileWithoutWaiting, then GetFileStatus on the open
 * descriptor, then CompleteOpening. If anything fails after the open, the descriptor is dropped
 * and closed. FileDescriptor owns one descriptor, with -1 meaning none. ReadFullyAt and
 * WriteFullyAt loop over pread and pwrite at explicit offsets, so the descriptor's position never
 * moves. ReadAll builds on ReadFullyAt.
 */
#include "platform/files.h"

#include "diagnostics/tavrinexception.h"
#include "platform/systemerror.h"
#include "platform/unicode.h"
#include "text/tavrintext.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavrin::Platform {

namespace {

constexpr mode_t c_anyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// Every descriptor gets O_CLOEXEC. OpenExisting adds no flag, so open fails on a missing file, and
// O_EXCL is never set, so OpenAlways also opens a file that exists.
int OpenFlags(FileAccess access, FileDisposition disposition) {
    int flags = O_CLOEXEC;
    switch (access) {
    case FileAccess::Read:
        flags |= O_RDONLY;
        break;
    case FileAccess::Write:
        flags |= O_WRONLY;
        break;
    case FileAccess::ReadWrite:
        flags |= O_RDWR;
        break;
    }
    if (disposition == FileDisposition::OpenAlways) {
        flags |= O_CREAT;
    }
    return flags;
}

} // namespace

std::filesystem::path ToSystemPath(const std::wstring& path) {
    return std::filesystem::path(ToUtf8(path));
}

std::wstring FromSystemPath(const std::filesystem::path& path) {
    return FromUtf8(path.native());
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        // The other's descriptor moves in and other is left at -1. The old one goes into a
        // temporary, whose destructor closes it at the end of the block.
        FileDescriptor old(std::exchange(m_fd, std::exchange(other.m_fd, -1)));
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

int FileDescriptor::Close() noexcept {
    // m_fd becomes -1 before close runs, so the destructor never closes it a second time, even
    // after a failed close. With nothing open it returns 0.
    return m_fd >= 0 ? ::close(std::exchange(m_fd, -1)) : 0;
}

std::optional<FileAttributes> GetFileAttributes(const std::wstring& path) {
    struct stat status {};
    if (::stat(ToSystemPath(path).c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FileAttributes{static_cast<std::uint64_t>(status.st_size), S_ISDIR(status.st_mode),
                          (status.st_mode & c_anyWrite) == 0};
}

FileStatus GetFileStatus(const FileDescriptor& file, std::error_code& error) {
    error.clear();
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        error = std::error_code(errno, std::system_category());
        return {};
    }
    return FileStatus{.size = static_cast<std::uint64_t>(status.st_size),
                      .regular = S_ISREG(status.st_mode),
                      .readOnly = (status.st_mode & c_anyWrite) == 0,
                      .unlinked = status.st_nlink == 0,
                      .device = static_cast<std::uint64_t>(status.st_dev),
                      .inode = static_cast<std::uint64_t>(status.st_ino)};
}

FileDescriptor OpenFileWithoutWaiting(const std::filesystem::path& path, FileAccess access,
                                      FileDisposition disposition, std::error_code& error) {
    error.clear();
    // O_NONBLOCK keeps open from waiting on a FIFO or device. When O_CREAT makes the file, the
    // process umask narrows mode 0666. On failure the descriptor holds -1.
    FileDescriptor file(::open(path.c_str(), OpenFlags(access, disposition) | O_NONBLOCK, 0666));
    if (!file.IsOpen()) {
        error = std::error_code(errno, std::system_category());
    }
    return file;
}

void CompleteOpening(const FileDescriptor& file, FileAccess access, const FileStatus& status,
                     std::error_code& error) {
    error.clear();
    // The check uses the permission bits rather than open's own refusal, so a process that open
    // would let write is refused as well.
    if (access != FileAccess::Read && status.readOnly) {
        error = std::make_error_code(std::errc::permission_denied);
        return;
    }
    // O_NONBLOCK changes nothing for a regular file; elsewhere reads and writes wait as usual.
    if (!status.regular) {
        const int flags = ::fcntl(file.Get(), F_GETFL);
        if (flags == -1 || ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) == -1) {
            error = std::error_code(errno, std::system_category());
        }
    }
}

FileDescriptor OpenFile(const std::wstring& path, FileAccess access, FileDisposition disposition,
                        std::error_code& error) {
    FileDescriptor file = OpenFileWithoutWaiting(ToSystemPath(path), access, disposition, error);
    if (error) {
        return file;
    }
    const FileStatus status = GetFileStatus(file, error);
    if (!error) {
        CompleteOpening(file, access, status, error);
    }
    if (error) {
        // Returning an empty descriptor destroys file, which closes it, so a failed status or
        // check leaks no descriptor.
        return {};
    }
    return file;
}

std::wstring FileErrorText(HRESULT hr, const std::wstring& path) {
    const std::wstring text = SystemErrorText(hr);
    return text.find(L"%1") != std::wstring::npos ? Text::FormatString(text, path)
                                                  : text + L" (" + path + L")";
}

void RaiseFileError(const std::error_code& error, const std::wstring& path, const std::wstring& location) {
    // Only the value is passed on, read as an errno number. That holds for the system and generic
    // codes made in this file.
    RaiseErrno(error.value(), path, location);
}

std::error_code LastError() noexcept {
    return {errno, std::system_category()};
}

ReadResult ReadFullyAt(const FileDescriptor& file, std::uint64_t offset,
                       std::span<std::byte> bytes) noexcept {
    ReadResult result;
    // Example: asking for 10 bytes where pread gives 6 and then 0 returns count 6 with no error.
    // If the second pread fails instead, the result is count 6 with that error.
    while (result.count < bytes.size()) {
        const auto rest = bytes.subspan(result.count);
        const ssize_t count =
            ::pread(file.Get(), rest.data(), rest.size(), static_cast<off_t>(offset + result.count));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            result.error = LastError();
        }
        if (count <= 0) {
            break;
        }
        result.count += static_cast<std::size_t>(count);
    }
    return result;
}

std::error_code WriteFullyAt(const FileDescriptor& file, std::uint64_t offset,
                             std::span<const std::byte> bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t count = ::pwrite(file.Get(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            // Without this, a pwrite that returns 0 with bytes left would loop forever.
            return count < 0 ? LastError() : std::make_error_code(std::errc::io_error);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(count));
        offset += static_cast<std::uint64_t>(count);
    }
    return {};
}

std::string ReadAll(const FileDescriptor& file) {
    std::string content;
    std::array<std::byte, 8192> buffer{};
    for (std::uint64_t offset = 0;;) {
        const ReadResult read = ReadFullyAt(file, offset, buffer);
        if (read.error) {
            RaiseErrno(read.error.value(), L"", TAVRIN_LOCATION());
        }
        content.append(reinterpret_cast<const char*>(buffer.data()), read.count);
        // A short read marks end of file. A file whose size is an exact multiple of 8192 costs one
        // more read, which returns 0.
        if (read.count < buffer.size()) {
            return content;
        }
        offset += read.count;
    }
}

} // namespace Tavrin::Platform
