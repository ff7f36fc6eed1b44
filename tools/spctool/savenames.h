// The names that spctool's save commands take for the values of the save parameters: the
// enumeration's names without their prefix, in lower case with hyphens between words
// (timestamp-milliseconds), read case-insensitively, hyphens optional; the numbers are taken too.
#pragma once

#include "enumerations.h"
#include "savespectrumparametersbase.h"

#include <string>

namespace Spctool {

Tavrin::Kyt::Common::FileNameMode FileNameModeFromText(const std::string& text);
Tavrin::Kyt::Common::FolderMode FolderModeFromText(const std::string& text);

// The names allowed, separated by ", ", for the help and for the message of a bad value.
std::string FileNameModeNames();
std::string FolderModeNames();

} // namespace Spctool
