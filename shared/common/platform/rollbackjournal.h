// The rollback journal of a change in place: beside the file that the change's path leads to through
// symbolic links, under its name followed by "-journal", the file's identity, its old length and the bytes
// that the change is about to overwrite, closed by a checksum, so that a journal cut short (its writer was
// killed while writing it, before the file was touched) is known as such.
#pragma once

#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tavrin::Platform {

struct JournalRegion {
    std::uint64_t offset = 0;
    std::span<const std::byte> bytes;
};

struct JournalContent {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::vector<std::pair<std::uint64_t, std::string>> regions;
};

std::string EncodeJournal(const FileStatus& file, std::uint64_t size, std::span<const JournalRegion> regions);
// Nullopt for bytes that are not a whole journal.
std::optional<JournalContent> DecodeJournal(std::string_view bytes);

// The folder that holds the journal of the file that path leads to, open, and the journal's name there.
struct JournalPlace {
    FileDescriptor folder;
    std::string name;
    std::wstring path;
};
JournalPlace FindJournal(const std::wstring& path, std::error_code& error);
// The journal's path, for a look whether one is there.
std::filesystem::path JournalPath(const std::wstring& path);

// A journal written for a change that is under way.
class RollbackJournal {
public:
    // Writes the journal of regions, the bytes within size that the change overwrites, for file, open
    // under its exclusive lock, and flushes it and its folder to disk. It is made new, never through a
    // symbolic link. Nullopt when the folder takes no new entry (no write permission, a read-only file
    // system) or path, followed through symbolic links, does not name file (a file without a name, reached
    // through a descriptor link): the change then goes on without one. Another failure raises
    // CTavrinException.
    static std::optional<RollbackJournal> Begin(const FileDescriptor& file, const std::wstring& path,
                                                std::uint64_t size, std::span<const JournalRegion> regions);

    RollbackJournal(RollbackJournal&&) noexcept = default;
    RollbackJournal& operator=(RollbackJournal&&) = delete;
    RollbackJournal(const RollbackJournal&) = delete;
    RollbackJournal& operator=(const RollbackJournal&) = delete;
    // A journal that was not finished stays, for the next access to the file to roll the change back.
    ~RollbackJournal() = default;

    // Once the changed file is on disk: removes the journal and flushes the folder.
    void Finish();

private:
    explicit RollbackJournal(JournalPlace place) noexcept : m_place(std::move(place)) {}

    JournalPlace m_place;
};

// Removes the journal at place and flushes its folder; a failure raises CTavrinException naming the journal.
void RemoveJournal(const JournalPlace& place);

} // namespace Tavrin::Platform
