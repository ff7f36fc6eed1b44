// Text names of the spectrum model's enumerations, and back.
#pragma once

#include "enumerations.h"

#include <string>
#include <string_view>

namespace Tavrin::Kyt::Common {

// "Pixel", "Meters", "Nanometers", "Wavenumber", "Ramanshift"; any other value raises "Unknown x unit".
std::wstring ToString(XUnit unit);
// The unit of exactly that name (case matters); any other text raises "Unknown unit".
XUnit XUnitFromString(std::wstring_view text);

// "Original" to "PercentOfMaximum"; any other value raises "Unknown operation".
std::wstring ToString(Operation operation);
// The operation of exactly that name; any other text raises "Unknown operation".
Operation OperationFromString(std::wstring_view text);

// "Unknown", "Model01" to "Model21"; any other value gives the empty text.
std::wstring ToString(SpectrometerType type);
// The type of exactly that name, else SpectrometerTypeUnknown.
SpectrometerType SpectrometerTypeFromString(std::wstring_view text);

// "Standard90", "Standard135", "Standard315"; any other value, SlitIdNone included, gives the empty text.
std::wstring ToString(SlitId slit);
// The slit of exactly that name, else SlitIdNone.
SlitId SlitIdFromString(std::wstring_view text);

} // namespace Tavrin::Kyt::Common
