#include "platform/rollbackjournal.h"

#include "diagnostics/tavrinexception.h"
#include "platform/filereplace.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavrin::Platform {

namespace {

constexpr std::string_view c_magic = "TVRNRBJ1";
constexpr std::string_view c_suffix = "-journal";
// Magic, length, device, inode, old size, region count; each region then has offset and length; a
// checksum closes the journal.
constexpr std::size_t c_headSize = 8 + 5 * 8;
constexpr std::size_t c_regionHeadSize = 2 * 8;
constexpr std::size_t c_checksumSize = 8;

std::error_code LastError() {
    return {errno, std::system_category()};
}

void PutU64(std::string& bytes, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

std::uint64_t GetU64(std::string_view bytes, std::size_t offset) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    }
    return value;
}

// FNV-1a, 64 bits.
std::uint64_t Checksum(std::string_view bytes) noexcept {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    return hash;
}

std::error_code WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return written < 0 ? LastError() : std::make_error_code(std::errc::io_error);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

bool FolderTakesNoEntry(const std::error_code& error) {
    return error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
           error == std::errc::read_only_file_system;
}

} // namespace

std::string EncodeJournal(const FileStatus& file, std::uint64_t size,
                          std::span<const JournalRegion> regions) {
    std::string bytes(c_magic);
    std::uint64_t length = c_headSize + c_checksumSize;
    for (const JournalRegion& region : regions) {
        length += c_regionHeadSize + region.bytes.size();
    }
    bytes.reserve(length);
    PutU64(bytes, length);
    PutU64(bytes, file.device);
    PutU64(bytes, file.inode);
    PutU64(bytes, size);
    PutU64(bytes, regions.size());
    for (const JournalRegion& region : regions) {
        PutU64(bytes, region.offset);
        PutU64(bytes, region.bytes.size());
        bytes.append(reinterpret_cast<const char*>(region.bytes.data()), region.bytes.size());
    }
    PutU64(bytes, Checksum(bytes));
    return bytes;
}

std::optional<JournalContent> DecodeJournal(std::string_view bytes) {
    if (bytes.size() < c_headSize + c_checksumSize || bytes.substr(0, c_magic.size()) != c_magic ||
        GetU64(bytes, 8) != bytes.size()) {
        return std::nullopt;
    }
    const std::size_t end = bytes.size() - c_checksumSize;
    if (GetU64(bytes, end) != Checksum(bytes.substr(0, end))) {
        return std::nullopt;
    }
    JournalContent content{GetU64(bytes, 16), GetU64(bytes, 24), GetU64(bytes, 32), {}};
    const std::uint64_t count = GetU64(bytes, 40);
    if (count > (end - c_headSize) / c_regionHeadSize) {
        return std::nullopt;
    }
    std::size_t offset = c_headSize;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (end - offset < c_regionHeadSize) {
            return std::nullopt;
        }
        const std::uint64_t at = GetU64(bytes, offset);
        const std::uint64_t length = GetU64(bytes, offset + 8);
        offset += c_regionHeadSize;
        if (length > end - offset || at > content.size || length > content.size - at) {
            return std::nullopt;
        }
        content.regions.emplace_back(at, std::string(bytes.substr(offset, static_cast<std::size_t>(length))));
        offset += static_cast<std::size_t>(length);
    }
    if (offset != end) {
        return std::nullopt;
    }
    return content;
}

std::filesystem::path JournalPath(const std::wstring& path) {
    std::filesystem::path target = ResolveReplacementTarget(path);
    target += c_suffix;
    return target;
}

JournalPlace FindJournal(const std::wstring& path, std::error_code& error) {
    error.clear();
    const std::filesystem::path journal = JournalPath(path);
    const std::filesystem::path folder =
        journal.has_parent_path() ? journal.parent_path() : std::filesystem::path(".");
    JournalPlace place{FileDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
                       journal.filename().string(), FromSystemPath(journal)};
    if (!place.folder.IsOpen()) {
        error = LastError();
    }
    return place;
}

std::optional<RollbackJournal> RollbackJournal::Begin(const FileDescriptor& file, const std::wstring& path,
                                                      std::uint64_t size,
                                                      std::span<const JournalRegion> regions) {
    std::error_code error;
    JournalPlace place = FindJournal(path, error);
    if (error) {
        if (FolderTakesNoEntry(error)) {
            return std::nullopt;
        }
        RaiseFileError(error, place.path, TAVRIN_LOCATION());
    }
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        RaiseFileError(LastError(), path, TAVRIN_LOCATION());
    }
    // The next access finds the journal by the name; a file that the name does not lead to (one without
    // a name, reached through a descriptor link) gets none.
    struct stat named {};
    if (::stat(ResolveReplacementTarget(path).c_str(), &named) != 0 || named.st_dev != status.st_dev ||
        named.st_ino != status.st_ino) {
        return std::nullopt;
    }
    const std::string bytes = EncodeJournal(FileStatus{.device = static_cast<std::uint64_t>(status.st_dev),
                                                       .inode = static_cast<std::uint64_t>(status.st_ino)},
                                            size, regions);
    const FileDescriptor journal(::openat(place.folder.Get(), place.name.c_str(),
                                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!journal.IsOpen()) {
        error = LastError();
        if (FolderTakesNoEntry(error)) {
            return std::nullopt;
        }
        RaiseFileError(error, place.path, TAVRIN_LOCATION());
    }
    RollbackJournal made(std::move(place));
    // Whoever may change the file may roll the change back.
    if (::fchmod(journal.Get(), status.st_mode & 0666) != 0 || (error = WriteAll(journal.Get(), bytes)) ||
        ::fdatasync(journal.Get()) != 0 || ::fsync(made.m_place.folder.Get()) != 0) {
        if (!error) {
            error = LastError();
        }
        ::unlinkat(made.m_place.folder.Get(), made.m_place.name.c_str(), 0);
        RaiseFileError(error, made.m_place.path, TAVRIN_LOCATION());
    }
    return made;
}

void RollbackJournal::Finish() {
    RemoveJournal(m_place);
}

void RemoveJournal(const JournalPlace& place) {
    if (::unlinkat(place.folder.Get(), place.name.c_str(), 0) != 0 && errno != ENOENT) {
        RaiseFileError(LastError(), place.path, TAVRIN_LOCATION());
    }
    if (::fsync(place.folder.Get()) != 0) {
        RaiseFileError(LastError(), place.path, TAVRIN_LOCATION());
    }
}

} // namespace Tavrin::Platform
