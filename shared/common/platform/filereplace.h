// Replacing a file whole. The file that a path names, through symbolic links, gets the new content; where
// a rename keeps what others see of it, the content goes to a temporary file beside it that is renamed
// over it once complete, so that a reader sees the old file or the new one, never a part. Where a rename
// would change what others see, the file is rewritten in place under its exclusive lock.
#pragma once

#include "platform/filelock.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace Tavrin::Platform {

// What decides how a file is replaced.
struct ReplacementFacts {
    bool exists = false;
    std::uint64_t links = 0;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    // The effective user of this process, and the group that a new file in the folder would get.
    std::uint32_t user = 0;
    std::uint32_t newFileGroup = 0;
    // The folder can take a new entry, and a rename there may replace the file (write and search
    // permission, a writable file system, no sticky bit that keeps another's file).
    bool folderTakesNewEntry = false;
};

// True when a rename over the file would change what others see: it has several names (the others would
// keep the old content), a new file would have another owner or group, or the folder takes no new entry.
bool MustReplaceInPlace(const ReplacementFacts& facts) noexcept;

// The facts for the file at target, a path without symbolic links in its last part.
ReplacementFacts GatherReplacementFacts(const std::filesystem::path& target);

// Replaces the content of the file that path names with content, flushing it to disk. lock, when given,
// is the caller's exclusive lock on that file, opened for reading and writing; else the file's lock is taken
// here while it is replaced. A new file, or a replacement by rename, keeps the permissions of the file it
// replaces; a rewrite in place keeps the file itself, and is journaled (platform/restorablewrites.h), so
// that a failure, kill or power cut leaves the old content or the new. On failure a CTavrinException names
// the path; a failed rename leaves the file as it was and no temporary file.
void ReplaceFileContent(const std::wstring& path, std::string_view content, const FileLock* lock = nullptr);
// The same; with Flush::Deferred a replacement by rename is not flushed to disk, so that after a power cut
// the file may hold its old content, the new one or none. A rewrite in place is flushed all the same.
void ReplaceFileContent(const std::wstring& path, std::string_view content, const FileLock* lock,
                        Flush flush);
// The same, for an operation that has reached its target already; lock, when given, holds that target.
void ReplaceFileContent(const FileTarget& target, std::string_view content, const FileLock* lock,
                        Flush flush);

} // namespace Tavrin::Platform
