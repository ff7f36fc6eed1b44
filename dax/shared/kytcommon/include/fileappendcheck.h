// Whether an output file may still be written to, or a new one must be started.
#pragma once

#include <cstdint>
#include <string>

namespace Tavrin::Kyt::Common {

// True for a file that does not exist. Otherwise false when the file has reached the size limit
// (maximumFileSize clamped to 100 000 to 20 000 000 bytes; a negative one is 10 000 000); true for the
// extension ".CPF" in any case; false when the file is read-only or cannot be opened for writing. Another
// writer's lock does not count: a save waits for it. The file is not changed, and no failure is raised.
bool CanAppendToFile(const std::wstring& path, std::int64_t maximumFileSize);

} // namespace Tavrin::Kyt::Common
