// Changing a file in place by a sequence of writes that either all take effect or, when one of them
// fails, leave the file exactly as it was.
#pragma once

#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Tavrin::Platform {

struct FileRegion {
    std::uint64_t offset = 0;
    std::span<const std::byte> bytes;
};

// Writes each region at its offset, in order. The bytes that the regions cover within the file's present
// length are read before the first write; when a write fails (a full disk, a file size limit), the file is
// cut back to its present length, those bytes are written back, and the failure is raised as
// CTavrinException naming path. When putting the file back fails too, the message says so.
void WriteRegionsRestorably(const FileDescriptor& file, const std::wstring& path,
                            std::span<const FileRegion> regions);

} // namespace Tavrin::Platform
