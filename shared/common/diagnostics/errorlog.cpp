#include "diagnostics/errorlog.h"

#include "platform/unicode.h"

#include <string>
#include <unistd.h>

namespace Tavrin {

void NoteOnErrorLog(std::wstring_view text) noexcept {
    try {
        // One write, so that lines of several threads do not mix.
        const std::string line = "quilletspc: " + Platform::ToUtf8(std::wstring(text)) + "\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    } catch (...) {
        // A note that cannot be made must not end the operation that it is about.
    }
}

} // namespace Tavrin
