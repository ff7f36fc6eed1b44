// The rollback journal of a change in place. Before the first byte of a file changes, the bytes that the
// change overwrites and the file's old length go to a journal file, closed by a checksum, and the file gets
// a mark, an extended attribute that names the journal. The mark lives on the file itself: every name of
// the file leads to it, a new file that reuses the inode has none, and nobody who may not write the file can
// set one. The change is done once the mark is removed. Where the file system keeps no extended attributes,
// the journal lies beside the name instead, under a name made from it (JournalNameBeside).
#pragma once

#include "platform/filelock.h"
#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace Tavrin::Platform {

struct JournalRegion {
    std::uint64_t offset = 0;
    std::span<const std::byte> bytes;
};

// Which file a journal belongs to: device and inode, and the file's birth time where the file system
// keeps one (zero where not), so that a new file that reuses the inode is not taken for the old one.
struct JournalIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t birthSeconds = 0;
    std::uint32_t birthNanoseconds = 0;

    friend bool operator==(const JournalIdentity&, const JournalIdentity&) = default;
};

struct JournalContent {
    JournalIdentity file;
    std::uint64_t oldSize = 0;
    std::uint64_t newSize = 0;
    std::vector<std::pair<std::uint64_t, std::string>> regions;
};

std::string EncodeJournal(const JournalIdentity& file, std::uint64_t oldSize, std::uint64_t newSize,
                          std::span<const JournalRegion> regions);
// Nullopt for bytes that are not a whole journal: magic, length or checksum wrong, regions outside the old
// length.
std::optional<JournalContent> DecodeJournal(std::string_view bytes);

// The identity of an open file; error set when it cannot be had.
JournalIdentity IdentityOf(const FileDescriptor& file, std::error_code& error);

// Whether the journal can undo a change of the file as it is now: it is the same file, its length lies
// between the old and the new one, and the saved regions cover every byte of the old length beyond it.
bool FitsFile(const JournalContent& journal, const JournalIdentity& file, std::uint64_t fileSize) noexcept;

// Whether the user may write the file that status describes, by its owner, group and other bits.
bool UserMayWrite(std::uint32_t user, const struct stat& status);

// Whether the journal file that journalStatus describes can be what a writer of the file wrote: a regular
// file with one name, written by a user who may write the file, and writable by nobody else.
bool TrustedJournal(const struct stat& journalStatus, const struct stat& fileStatus);

// The name of the journal beside a file, where the file system keeps no marks: the name followed by
// "-journal", or, where that would be longer than a name may be, a shortened name with a hash of the whole.
std::string JournalNameBeside(const std::string& fileName);

// Where the journal of a change of the locked file would be found: the path that its mark names, the path
// beside the file that its path leads to where its file system keeps no marks, or nullopt when there is none.
std::optional<std::filesystem::path> FindJournal(const FileLock& lock);

// The journal at journalPath, when it can undo a change of the open file: trusted (TrustedJournal), whole,
// and fitting the file as it is (FitsFile). Nullopt for anything else, which is left as it is.
std::optional<JournalContent> ReadJournal(const std::filesystem::path& journalPath,
                                          const FileDescriptor& file);

// Ends what a journal records: removes the journal, which ends it, and then the file's mark; where this user
// may not remove the journal (another's, in a sticky folder), removing the mark ends it. A failure of both
// raises CTavrinException naming the locked file; a failure to flush either afterwards is not raised.
void RemoveJournal(const FileLock& lock, const std::filesystem::path& journalPath);

// Removes the file's mark of the journal at journalPath, which cannot undo its change, and that journal when
// it is provably one that this module made (its own name, trusted); anything else there is left alone. A file
// system without marks has nothing to remove: a journal beside the file is left alone.
void ForgetJournal(const FileDescriptor& file, const std::filesystem::path& journalPath);

// A journal written for a change that is under way.
class RollbackJournal {
public:
    // Writes the journal of regions, the bytes within oldSize that a change to newSize overwrites, for
    // the file under lock (exclusive), flushes it and its folder to disk, and then marks and flushes the
    // file. The journal is made new, never through a symbolic link: beside the file that the lock's path
    // leads to, or in the system's lasting folder for temporary files when that folder takes no new entry.
    // Nullopt for a file that the path does not lead to (one without a name, reached through a descriptor
    // link), which nothing could find again after a crash. A failure, also a file system that keeps no
    // marks in a folder that takes no journal, raises CTavrinException and leaves the file unchanged.
    static std::optional<RollbackJournal> Begin(const FileLock& lock, std::uint64_t oldSize,
                                                std::uint64_t newSize,
                                                std::span<const JournalRegion> regions);

    RollbackJournal(RollbackJournal&&) noexcept = default;
    RollbackJournal& operator=(RollbackJournal&&) = delete;
    RollbackJournal(const RollbackJournal&) = delete;
    RollbackJournal& operator=(const RollbackJournal&) = delete;
    // A journal that was not finished stays, for the next access to the file to roll the change back.
    ~RollbackJournal() = default;

    // Once the changed file is on disk: ends the journal (RemoveJournal). A failure raises; the change is
    // then rolled back by the next access.
    void Finish();

private:
    RollbackJournal(const FileLock& lock, std::filesystem::path journal) noexcept
        : m_lock(&lock), m_journal(std::move(journal)) {}

    const FileLock* m_lock;
    std::filesystem::path m_journal;
};

} // namespace Tavrin::Platform
