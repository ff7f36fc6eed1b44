// The output folder of a save: the base folder with sub-folders from the time stamp by folder mode.
#pragma once

#include "savespectrumparametersbase.h"

#include <string>

namespace Tavrin::Kyt::Common {

// The base folder, with the parts of the time stamp that the mode asks for as sub-folders
// (FolderModeDayHour: base/2026-12-04/01), created with its parents. Any other mode raises
// "Unknown folder mode.".
std::wstring GetFolderName(const std::wstring& baseFolder, Common::FolderMode folderMode,
                           const std::wstring& timestamp);

} // namespace Tavrin::Kyt::Common
