// The error log: what the module notes about a failure that it has worked around, so that the operation
// went on but someone should look. On Linux that is the process's standard error, which a service's
// journal collects.
#pragma once

#include <string_view>

namespace Tavrin {

// Writes one line, "quilletspc: " and the text in UTF-8; a failing write is ignored.
void NoteOnErrorLog(std::wstring_view text) noexcept;

} // namespace Tavrin
