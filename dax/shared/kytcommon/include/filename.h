// The name of a saved file by file name mode.
#pragma once

#include "savespectrumparametersbase.h"

#include <string>

namespace Tavrin::Kyt::Common {

// FileNameModeName: the name. FileNameModeIncrement: the name with a running index of at least six
// digits before its extension (Sample_000007.spc); with consume the index is taken, and the next one
// written into the name's index file in the folder; without it, the name most recently taken (the name
// itself when none was). FileNameModeTimestamp and FileNameModeSpectrumTimestamp: the time stamp to the
// second, "_", the name; FileNameModeTimestampMilliseconds: the whole time stamp, "_", the name. Any
// other mode raises "Unknown file name mode.". Two processes that take an index at once get two.
std::wstring GetFileName(const std::wstring& name, Common::FileNameMode fileNameMode,
                         const std::wstring& timestamp, const std::wstring& folder, bool consume);

} // namespace Tavrin::Kyt::Common
