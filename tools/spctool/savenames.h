// The names that spctool's save commands take for the values of the save parameters and units: the
// enumeration's names without their prefix, in lower case with hyphens between words
// (timestamp-milliseconds), read case-insensitively, hyphens optional; the numbers are taken too.
#pragma once

#include "enumerations.h"
#include "savespectrumparametersbase.h"

#include <string>

namespace Spctool {

Tavrin::Kyt::Common::FileNameMode FileNameModeFromText(const std::string& text);
Tavrin::Kyt::Common::FolderMode FolderModeFromText(const std::string& text);
// counts, cps, transmittance, reflectance, absorbance, kubelka-munk, percent.
Tavrin::Kyt::Common::YUnit YUnitFromText(const std::string& text);
// pixel, meters, nanometers, wavenumber, ramanshift; a bad value is refused as one of option.
Tavrin::Kyt::Common::XUnit XUnitFromText(const std::string& text, const char* option = "--x-unit");

// The names allowed, separated by ", ", for the help and for the message of a bad value.
std::string FileNameModeNames();
std::string FolderModeNames();
std::string YUnitNames();
std::string XUnitNames();

} // namespace Spctool
