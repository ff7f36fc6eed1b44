// The module's path functions: joining with its path limit, and creating a folder with its parents.
#pragma once

#include <cstddef>
#include <string>

#include "platform/files.h"
#include "platform/windowsmacros_push.h"

namespace Tavrin::Kyt::Common {

// The path limit that the module keeps, in characters.
inline constexpr std::size_t MAX_PATH = Platform::c_maxPath;

// Refuses a path longer than MAX_PATH characters, the one limit of every load and save, with a message
// that names it and the Windows code 206 (ERROR_FILENAME_EXCED_RANGE, HRESULT 0x800700CE); a longer path
// is never cut, which would name another file.
void CheckPathLength(const std::wstring& path);

// dir and file joined by "/" and made canonical ("." and ".." resolved); file alone when it is absolute.
// The joined path must keep the path limit (CheckPathLength).
std::wstring PathCombineW(const std::wstring& dir, const std::wstring& file);

// Creates the folder and its missing parents; "\" separates like "/" here. A folder that cannot be made
// raises "Error creating directory " and the path; one that exists is no error.
void CreateDirectoryW(const std::wstring& path);

} // namespace Tavrin::Kyt::Common

#include "platform/windowsmacros_pop.h"
