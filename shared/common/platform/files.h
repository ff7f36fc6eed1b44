// Files as the module's Windows calls expect them: wide paths, attributes with a read-only flag, and
// opening with an access and a disposition.
#pragma once

#include "platform/hresult.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <utility>

namespace Tavrin::Platform {

// The path limit of the Windows calls that the module was written for (MAX_PATH), in characters.
inline constexpr std::size_t c_maxPath = 260;

// A wide path as the system takes it: UTF-8, whatever the locale.
std::filesystem::path ToSystemPath(const std::wstring& path);
std::wstring FromSystemPath(const std::filesystem::path& path);

// An open file descriptor, closed with its owner.
class FileDescriptor {
public:
    FileDescriptor() noexcept = default;
    explicit FileDescriptor(int fd) noexcept : m_fd(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int Get() const noexcept { return m_fd; }
    bool IsOpen() const noexcept { return m_fd >= 0; }
    // Closes now, so that the result can be checked: 0, or -1 with errno set.
    int Close() noexcept;

private:
    int m_fd = -1;
};

struct FileAttributes {
    std::uint64_t size = 0;
    bool directory = false;
    // The Windows read-only attribute: no write permission bit is set.
    bool readOnly = false;
};

// Nullopt when the path names nothing (or cannot be examined).
std::optional<FileAttributes> GetFileAttributes(const std::wstring& path);

enum class FileAccess { Read, Write, ReadWrite };
// Whether a file written whole is on disk when the call returns, or left to the system to write back.
enum class Flush { ToDisk, Deferred };
enum class FileDisposition {
    OpenExisting, // fails when the file is missing
    OpenAlways,   // creates a missing file
};

// What the system tells of an open file.
struct FileStatus {
    std::uint64_t size = 0;
    bool regular = false;
    // The Windows read-only attribute: no write permission bit is set.
    bool readOnly = false;
    // No name leads to the file any more: it was removed, or replaced by a rename.
    bool unlinked = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// The status of an open file; error set when it cannot be had.
FileStatus GetFileStatus(const FileDescriptor& file, std::error_code& error);

// Opens a file with close-on-exec. A file with the read-only attribute cannot be opened for writing by
// anyone, root included, as on the platform the module came from. On failure the descriptor is closed
// and error holds the reason.
FileDescriptor OpenFile(const std::wstring& path, FileAccess access, FileDisposition disposition,
                        std::error_code& error);

// OpenFile in two steps, for a caller that takes the file's status later anyway (after locking it): the
// open itself, which never waits, so that a pipe or device in a file's place cannot block it; then the
// refusals of OpenFile, decided on the status, which also lets reads and writes of what is not a regular
// file wait as usual. On failure error holds the reason; the caller closes the file.
FileDescriptor OpenFileWithoutWaiting(const std::filesystem::path& path, FileAccess access,
                                      FileDisposition disposition, std::error_code& error);
void CompleteOpening(const FileDescriptor& file, FileAccess access, const FileStatus& status,
                     std::error_code& error);

// The system's text for a failure with a file: a "%1" in it is filled with the path, else the path
// follows in parentheses.
std::wstring FileErrorText(HRESULT hr, const std::wstring& path);

// Raises CTavrinException with the code of error, its FileErrorText and location.
[[noreturn]] void RaiseFileError(const std::error_code& error, const std::wstring& path,
                                 const std::wstring& location);

// The error of the system call that failed last on this thread.
std::error_code LastError() noexcept;

// What a read gave: the bytes read, fewer than asked for only where the file ends or an error stopped it.
struct ReadResult {
    std::size_t count = 0;
    std::error_code error;
};

// Reads bytes.size() bytes from offset, going on after reads that a signal cuts short.
ReadResult ReadFullyAt(const FileDescriptor& file, std::uint64_t offset, std::span<std::byte> bytes) noexcept;

// Writes every byte from offset on, going on after writes that a signal cuts short; a write that takes
// nothing counts as an I/O error rather than looping.
std::error_code WriteFullyAt(const FileDescriptor& file, std::uint64_t offset,
                             std::span<const std::byte> bytes) noexcept;

// The whole content of an open file, from its start.
std::string ReadAll(const FileDescriptor& file);

} // namespace Tavrin::Platform
