// Changing a file in place so that the change either takes effect whole or leaves the file exactly as it
// was: after a failing write here, and after a kill or power cut through the next access's roll-back.
#pragma once

#include "platform/filelock.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tavrin::Platform {

// New bytes for a part of a file, in pieces that follow one another there, with what the file holds there
// now: the part of the region that lies within the file's present length, which the caller has read
// already.
struct FileRegion {
    std::uint64_t offset = 0;
    std::vector<std::span<const std::byte>> bytes;
    std::span<const std::byte> present;

    std::uint64_t Size() const noexcept;
};

// Writes each region at its offset, in order, into the file of size bytes under lock (exclusive, open for
// reading and writing), and flushes the file to disk. First the present bytes and size go to a rollback
// journal (platform/rollbackjournal.h), ended once the file is on disk, so that a kill or power cut in
// between is rolled back by the next access (platform/interruptedappend.h). When a write fails (a full disk,
// a file size limit), the file is cut back to size, the present bytes of every region are written back, and
// the failure is raised as CTavrinException naming the file. When putting the file back fails too, the
// message says so, and the journal stays for the next access. A region whose present bytes are not as long as
// its part within size raises the condition check before anything is written.
void WriteRegionsRestorably(const FileLock& lock, std::uint64_t size, std::span<const FileRegion> regions);

// Replaces the whole content of the file under lock (exclusive, open for reading and writing) in place:
// its present content goes to a rollback journal first, then content is written over it and the file is
// cut to content's length and flushed, with the same promises as WriteRegionsRestorably.
void RewriteRestorably(const FileLock& lock, std::string_view content);

} // namespace Tavrin::Platform
