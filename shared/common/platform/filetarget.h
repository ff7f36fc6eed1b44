// The file that one operation works on, reached once: the path as the caller gave it, for messages; the
// same path as the system takes it; and that path followed through symbolic links to the file it names (or
// would name, once made), where journals and replacements go. Made where an operation begins and carried
// down, so that no step resolves the path again and every step works on the same file.
#pragma once

#include <filesystem>
#include <string>

namespace Tavrin::Platform {

struct FileTarget {
    std::wstring name;
    std::filesystem::path path;
    std::filesystem::path resolved;
};

// name converted and followed through symbolic links; a link to a link is followed to its end, a loop is
// left for the open to refuse.
FileTarget TargetOf(const std::wstring& name);

// The folder that holds path: its parent, or the working folder for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path& path);

} // namespace Tavrin::Platform
