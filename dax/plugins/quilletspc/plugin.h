// The factories and the registration records of the SPC plug-in.
#pragma once

#include "pluginregistration.h"

#include <array>

namespace Tavrin::Kyt::QuilletSpc {

// Each returns a new object that the caller owns, or null when making it fails (never an exception).
extern "C" {
void* CreateQuilletSpc() noexcept;
void* CreateSaveSpectrumParametersSpc() noexcept;
}

// The records in the order the module registers them.
std::array<PlugInRegistration, 2> PlugInRegistrations() noexcept;

std::int32_t RegisterPlugIns(PlugInContext context, RegisterCallback callback);

} // namespace Tavrin::Kyt::QuilletSpc
