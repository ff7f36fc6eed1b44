// The memo and the log text of an SPC file of the module's own kind, which LoadAll does not hand back.
#pragma once

#include <string>
#include <string_view>

namespace QuilletPython {

struct FileTexts {
    // UTF-8, from the file's 8-bit code page; each up to its first NUL, as the reader of every variant
    // gives them.
    std::string memo;
    std::string logText;
};

// 8-bit text of a file, up to its first NUL, as UTF-8.
std::string FileText(std::string_view ansi);

// Reads the main header and the log block under the file's shared lock; raises CTavrinException as the
// module's readers do.
FileTexts ReadFileTexts(const std::wstring& path);

} // namespace QuilletPython
