// Replacing a file whole: the new content goes to a temporary file beside it, which is renamed over the
// target once it is complete, so that a reader sees the old file or the new one, never a part.
#pragma once

#include <string>
#include <string_view>

namespace Tavrin::Platform {

// Writes content to a new temporary file in the target's folder (name prefix "TMP"), flushes it to
// disk, renames it over path and flushes the folder. The new file keeps the permissions of the file it
// replaces. On failure the temporary file is removed, the target is left as it was, and a
// CTavrinException names the path.
void ReplaceFileContent(const std::wstring& path, std::string_view content);

} // namespace Tavrin::Platform
