#include "platform/rollbackjournal.h"

#include "diagnostics/tavrinexception.h"
#include "platform/systemerror.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace Tavrin::Platform {

namespace {

constexpr std::string_view c_magic = "TVRNRBJ2";
// The mark on a changed file: the journal's absolute path.
constexpr const char* c_mark = "user.quillet.journal";
constexpr std::string_view c_besideSuffix = "-journal";
constexpr std::string_view c_journalPrefix = ".quillet-journal-";
// Lasts across restarts, unlike /tmp, and every user may make files in it.
constexpr const char* c_lastingTemporaryFolder = "/var/tmp";
// Magic, length, device, inode, birth seconds, birth nanoseconds, old size, new size, region count; each
// region then has offset and length; a checksum closes the journal.
constexpr std::size_t c_headSize = 8 + 8 * 8;
constexpr std::size_t c_regionHeadSize = 2 * 8;
constexpr std::size_t c_checksumSize = 8;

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

bool FolderTakesNoEntry(int error) noexcept {
    return error == EACCES || error == EPERM || error == EROFS;
}

// Whether the file system of file keeps marks; an unmarked file there says ENODATA.
bool KeepsMarks(const FileDescriptor& file) noexcept {
    return ::fgetxattr(file.Get(), c_mark, nullptr, 0) >= 0 || (errno != ENOTSUP && errno != EOPNOTSUPP);
}

bool InGroup(std::uint32_t user, std::uint32_t group) {
    std::array<char, 4096> buffer{};
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return false;
    }
    if (found->pw_gid == group) {
        return true;
    }
    std::vector<gid_t> groups(64);
    for (;;) {
        int count = static_cast<int>(groups.size());
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) >= 0) {
            groups.resize(static_cast<std::size_t>(count));
            return std::find(groups.begin(), groups.end(), group) != groups.end();
        }
        if (static_cast<std::size_t>(count) <= groups.size()) {
            return false;
        }
        groups.resize(static_cast<std::size_t>(count));
    }
}

[[noreturn]] void RaiseNoJournal(int error, const std::wstring& path, const std::wstring& location) {
    CTavrinException::FromCode(
        HResultFromErrno(error),
        ErrnoText(error, path) +
            L"\nThe file cannot be changed in place: its folder takes no rollback journal, "
            L"which keeps the file whole if the change is interrupted, and its file "
            L"system keeps no mark to find one elsewhere.")
        .SetLocation(location)
        .Throw();
}

// A new journal file, open for writing, its absolute path (its folder's while it has no name yet), and its
// folder.
struct MadeJournal {
    FileDescriptor file;
    std::filesystem::path path;
    FileDescriptor folder;
    bool named = true;
};

// A name of the module's own in folder, unique by chance.
std::filesystem::path RandomJournalName(const std::filesystem::path& folder) {
    static constexpr std::string_view c_letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::array<unsigned char, 12> random{};
    if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
        random.fill(0);
    }
    std::string name(c_journalPrefix);
    for (const unsigned char byte : random) {
        name += c_letters[byte % c_letters.size()];
    }
    return folder / name;
}

// Gives the unnamed journal a name under the mark that leads to it; 0 or the errno of the failure.
int NameJournal(const FileDescriptor& file, MadeJournal& made) {
    const std::string descriptor = "/proc/self/fd/" + std::to_string(made.file.Get());
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::filesystem::path name = RandomJournalName(made.path);
        const std::string mark = name.string();
        if (::fsetxattr(file.Get(), c_mark, mark.data(), mark.size(), 0) != 0) {
            return errno;
        }
        if (::linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            made.path = name;
            made.named = true;
            return 0;
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
    return EEXIST;
}

// Makes a journal of a unique name in folder; nullopt with error set when the folder takes none.
std::optional<MadeJournal> MakeUniqueJournal(const std::filesystem::path& folder, int& error) {
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::canonical(folder, ignored);
    if (ignored) {
        absolute = std::filesystem::absolute(folder, ignored);
    }
    FileDescriptor folderFile(::open(absolute.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFile.IsOpen()) {
        error = errno;
        return std::nullopt;
    }
    // Without a name until it is whole, so that a kill before leaves nothing behind.
    FileDescriptor unnamed(::open(absolute.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (unnamed.IsOpen()) {
        return MadeJournal{std::move(unnamed), absolute, std::move(folderFile), false};
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        error = errno;
        return std::nullopt;
    }
    std::string name = (absolute / c_journalPrefix).string() + "XXXXXX";
    FileDescriptor file(::mkostemp(name.data(), O_CLOEXEC));
    if (!file.IsOpen()) {
        error = errno;
        return std::nullopt;
    }
    return MadeJournal{std::move(file), std::filesystem::path(name), std::move(folderFile), true};
}

// Makes the journal beside target under JournalNameBeside.
MadeJournal MakeJournalBeside(const std::filesystem::path& target, const std::wstring& path) {
    const std::filesystem::path folder = FolderOf(target);
    MadeJournal made{FileDescriptor(), folder / JournalNameBeside(target.filename().string()),
                     FileDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))};
    if (made.folder.IsOpen()) {
        made.file = FileDescriptor(::openat(made.folder.Get(), made.path.filename().c_str(),
                                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    }
    if (made.file.IsOpen()) {
        return made;
    }
    const int error = errno;
    if (FolderTakesNoEntry(error)) {
        RaiseNoJournal(error, path, TAVRIN_LOCATION());
    }
    if (error == EEXIST) {
        CTavrinException::FromCode(HResultFromErrno(error),
                                   ErrnoText(error, FromSystemPath(made.path)) +
                                       L"\nThis is not a rollback journal of " + path +
                                       L", and it stands where the change needs one: move it away.")
            .SetLocation(TAVRIN_LOCATION())
            .Throw();
    }
    RaiseErrno(error, FromSystemPath(made.path), TAVRIN_LOCATION());
}

} // namespace

std::string EncodeJournal(const JournalIdentity& file, std::uint64_t oldSize, std::uint64_t newSize,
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
    PutU64(bytes, static_cast<std::uint64_t>(file.birthSeconds));
    PutU64(bytes, file.birthNanoseconds);
    PutU64(bytes, oldSize);
    PutU64(bytes, newSize);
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
    JournalContent content;
    content.file = {GetU64(bytes, 16), GetU64(bytes, 24), static_cast<std::int64_t>(GetU64(bytes, 32)),
                    static_cast<std::uint32_t>(GetU64(bytes, 40))};
    content.oldSize = GetU64(bytes, 48);
    content.newSize = GetU64(bytes, 56);
    const std::uint64_t count = GetU64(bytes, 64);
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
        if (length > end - offset || at > content.oldSize || length > content.oldSize - at) {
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

JournalIdentity IdentityOf(const FileDescriptor& file, std::error_code& error) {
    error.clear();
    struct statx status {};
    if (::statx(file.Get(), "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &status) != 0) {
        error = std::error_code(errno, std::system_category());
        return {};
    }
    JournalIdentity identity{makedev(status.stx_dev_major, status.stx_dev_minor), status.stx_ino, 0, 0};
    if ((status.stx_mask & STATX_BTIME) != 0) {
        identity.birthSeconds = status.stx_btime.tv_sec;
        identity.birthNanoseconds = status.stx_btime.tv_nsec;
    }
    return identity;
}

bool FitsFile(const JournalContent& journal, const JournalIdentity& file, std::uint64_t fileSize) noexcept {
    if (journal.file != file || fileSize < std::min(journal.oldSize, journal.newSize) ||
        fileSize > std::max(journal.oldSize, journal.newSize)) {
        return false;
    }
    // A file cut below its old length gets the rest back from the journal alone, never as a hole.
    std::uint64_t covered = fileSize;
    bool grew = true;
    while (covered < journal.oldSize && grew) {
        grew = false;
        for (const auto& [offset, bytes] : journal.regions) {
            if (offset <= covered && offset + bytes.size() > covered) {
                covered = offset + bytes.size();
                grew = true;
            }
        }
    }
    return covered >= journal.oldSize;
}

bool UserMayWrite(std::uint32_t user, const struct stat& status) {
    if (user == 0) {
        return true;
    }
    if (user == status.st_uid) {
        return (status.st_mode & S_IWUSR) != 0;
    }
    if (InGroup(user, status.st_gid)) {
        return (status.st_mode & S_IWGRP) != 0;
    }
    return (status.st_mode & S_IWOTH) != 0;
}

bool TrustedJournal(const struct stat& journalStatus, const struct stat& fileStatus) {
    return S_ISREG(journalStatus.st_mode) && journalStatus.st_nlink == 1 &&
           (journalStatus.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
           UserMayWrite(journalStatus.st_uid, fileStatus);
}

std::string JournalNameBeside(const std::string& fileName) {
    if (fileName.size() + c_besideSuffix.size() <= NAME_MAX) {
        return fileName + std::string(c_besideSuffix);
    }
    constexpr std::size_t c_hashDigits = 16;
    std::size_t keep = NAME_MAX - c_besideSuffix.size() - 1 - c_hashDigits;
    // Cut between characters, not inside one.
    while (keep > 0 && (static_cast<unsigned char>(fileName[keep]) & 0xC0) == 0x80) {
        --keep;
    }
    std::array<char, c_hashDigits + 1> hash{};
    std::snprintf(hash.data(), hash.size(), "%016llx", static_cast<unsigned long long>(Checksum(fileName)));
    return fileName.substr(0, keep) + "~" + hash.data() + std::string(c_besideSuffix);
}

std::optional<std::filesystem::path> FindJournal(const FileLock& lock) {
    std::array<char, PATH_MAX> mark{};
    const ssize_t length = ::fgetxattr(lock.File().Get(), c_mark, mark.data(), mark.size());
    if (length > 0) {
        return std::filesystem::path(std::string(mark.data(), static_cast<std::size_t>(length)));
    }
    if (length == 0 || (errno != ENOTSUP && errno != EOPNOTSUPP)) {
        return std::nullopt;
    }
    const std::filesystem::path& target = lock.Target().resolved;
    std::filesystem::path beside = FolderOf(target) / JournalNameBeside(target.filename().string());
    struct stat status {};
    if (::lstat(beside.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return beside;
}

std::optional<JournalContent> ReadJournal(const std::filesystem::path& journalPath,
                                          const FileDescriptor& file) {
    const FileDescriptor journal(::open(journalPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat journalStatus {};
    struct stat fileStatus {};
    if (!journal.IsOpen() || ::fstat(journal.Get(), &journalStatus) != 0 ||
        ::fstat(file.Get(), &fileStatus) != 0 || !TrustedJournal(journalStatus, fileStatus)) {
        return std::nullopt;
    }
    std::error_code error;
    const JournalIdentity identity = IdentityOf(file, error);
    if (error) {
        return std::nullopt;
    }
    std::string bytes;
    try {
        bytes = ReadAll(journal);
    } catch (const CTavrinException&) {
        return std::nullopt;
    }
    auto content = DecodeJournal(bytes);
    if (!content || !FitsFile(*content, identity, static_cast<std::uint64_t>(fileStatus.st_size))) {
        return std::nullopt;
    }
    return content;
}

void RemoveJournal(const FileLock& lock, const std::filesystem::path& journalPath) {
    const FileDescriptor& file = lock.File();
    // The journal goes first: once it is gone nothing can undo the change, whatever the mark says, and a
    // mark that leads nowhere is dropped by the next writer. Making that last across a power cut and
    // dropping the mark are not part of the change: their failure is not its failure.
    if (::unlink(journalPath.c_str()) == 0 || errno == ENOENT) {
        const FileDescriptor folder(
            ::open(FolderOf(journalPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.IsOpen()) {
            ::fsync(folder.Get());
        }
        ::fremovexattr(file.Get(), c_mark);
        return;
    }
    const int error = errno;
    // A journal that this user may not remove (another's, in a sticky folder) is ended by the mark alone.
    if (::fremovexattr(file.Get(), c_mark) == 0) {
        ::fsync(file.Get());
        return;
    }
    RaiseErrno(error, lock.Target().name + L" (" + FromSystemPath(journalPath) + L")", TAVRIN_LOCATION());
}

void ForgetJournal(const FileDescriptor& file, const std::filesystem::path& journalPath) {
    // What the mark leads to is removed only when this module made it: a name of its own, written by a
    // user who may write the file.
    const std::string name = journalPath.filename().string();
    struct stat journalStatus {};
    struct stat fileStatus {};
    if (name.starts_with(c_journalPrefix) && ::lstat(journalPath.c_str(), &journalStatus) == 0 &&
        ::fstat(file.Get(), &fileStatus) == 0 && TrustedJournal(journalStatus, fileStatus)) {
        ::unlink(journalPath.c_str());
    }
    ::fremovexattr(file.Get(), c_mark);
}

std::optional<RollbackJournal> RollbackJournal::Begin(const FileLock& lock, std::uint64_t oldSize,
                                                      std::uint64_t newSize,
                                                      std::span<const JournalRegion> regions) {
    const FileDescriptor& file = lock.File();
    const std::wstring& path = lock.Target().name;
    std::error_code error;
    const JournalIdentity identity = IdentityOf(file, error);
    struct stat status {};
    if (error || ::fstat(file.Get(), &status) != 0) {
        RaiseErrno(error ? error.value() : errno, path, TAVRIN_LOCATION());
    }
    // The next access finds the journal through the name; a file that the name does not lead to (one
    // without a name, reached through a descriptor link) is found by nobody after a crash.
    const std::filesystem::path& target = lock.Target().resolved;
    struct stat named {};
    if (::stat(target.c_str(), &named) != 0 || named.st_dev != status.st_dev ||
        named.st_ino != status.st_ino) {
        return std::nullopt;
    }
    const bool marked = KeepsMarks(file);
    MadeJournal made;
    if (marked) {
        int failure = 0;
        auto unique = MakeUniqueJournal(FolderOf(target), failure);
        if (!unique && FolderTakesNoEntry(failure)) {
            unique = MakeUniqueJournal(c_lastingTemporaryFolder, failure);
        }
        if (!unique) {
            RaiseErrno(failure, path, TAVRIN_LOCATION());
        }
        made = std::move(*unique);
    } else {
        made = MakeJournalBeside(target, path);
    }
    const std::string bytes = EncodeJournal(identity, oldSize, newSize, regions);
    // A named journal is marked first, so that a kill from here on leaves no journal that nothing leads to;
    // an unnamed one is named under its mark once it is whole. Until the journal is whole and on disk the
    // file is not touched, and a journal that is not whole undoes nothing.
    const std::string markValue = made.path.string();
    int failure =
        marked && made.named && ::fsetxattr(file.Get(), c_mark, markValue.data(), markValue.size(), 0) != 0
            ? errno
            : 0;
    // Readable by whoever may read the file, so that a reader who may not write it still reads the file as
    // it was; writable by its writer alone, or it would not be trusted.
    if (failure == 0 && ::fchmod(made.file.Get(), status.st_mode & 0644) != 0) {
        failure = errno;
    }
    if (failure == 0) {
        failure = WriteFullyAt(made.file, 0, std::as_bytes(std::span(bytes))).value();
    }
    if (failure == 0 && ::fdatasync(made.file.Get()) != 0) {
        failure = errno;
    }
    if (failure == 0 && !made.named) {
        failure = NameJournal(file, made);
    }
    if (failure == 0 && (::fsync(made.folder.Get()) != 0 || (marked && ::fsync(file.Get()) != 0))) {
        failure = errno;
    }
    if (failure != 0) {
        if (marked) {
            ::fremovexattr(file.Get(), c_mark);
        }
        if (made.named) {
            ::unlink(made.path.c_str());
        }
        RaiseErrno(failure, path, TAVRIN_LOCATION());
    }
    return RollbackJournal(lock, std::move(made.path));
}

void RollbackJournal::Finish() {
    RemoveJournal(*m_lock, m_journal);
}

} // namespace Tavrin::Platform
