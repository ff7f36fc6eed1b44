// The name of a saved file by file name mode.
#pragma once

#include "savespectrumparametersbase.h"

#include <functional>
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

// The name with a new running index, as GetFileName with consume gives it, for a file yet to be made:
// an index whose name taken reports (a file left from before its index file was removed, or from a save
// whose index update a crash lost) is passed over, and the index file written past it. That update is
// left to the system to write back, since a lost one only makes the next call pass over the same files.
std::wstring GetNewIndexedFileName(const std::wstring& name, const std::wstring& folder,
                                   const std::function<bool(const std::wstring&)>& taken);

} // namespace Tavrin::Kyt::Common
