// Copying the whole content of one open file into another.
#pragma once

#include "platform/files.h"

#include <string>

namespace Tavrin::Platform {

// Copies every byte of source, from its start, to target, from its start, and cuts target to that
// length. A failing read or write raises CTavrinException naming targetPath.
void CopyFileContent(const FileDescriptor& source, const FileDescriptor& target,
                     const std::wstring& targetPath);

} // namespace Tavrin::Platform
