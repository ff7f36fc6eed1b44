// The name of this computer, as the module shows it in spectra and log texts.
#pragma once

#include <string>

namespace Tavrin::Platform {

inline constexpr std::size_t c_maxComputerNameLength = 15;

// The host name, cut to its first 15 characters (the Windows limit). A host name that cannot be read
// raises CTavrinException.
std::wstring GetComputerName();

} // namespace Tavrin::Platform
