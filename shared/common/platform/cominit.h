// COM initialisation on Linux: a per-thread state with the return codes of the platform the module
// came from. Nothing else of COM exists; the state tells the module's code what it would be told there.
#pragma once

#include "platform/hresult.h"

#include <cstdint>

#include "platform/windowsmacros_push.h"

namespace Tavrin::Platform {

inline constexpr std::uint32_t COINIT_MULTITHREADED = 0x0;
inline constexpr std::uint32_t COINIT_APARTMENTTHREADED = 0x2;
inline constexpr std::uint32_t COINIT_DISABLE_OLE1DDE = 0x4;
inline constexpr std::uint32_t COINIT_SPEED_OVER_MEMORY = 0x8;

// S_OK when this call set COM up on the thread; S_FALSE when it was already set up in the same model
// (the count grows, and each success needs its CoUninitialize); RPC_E_CHANGED_MODE when it was set up in
// the other model; E_INVALIDARG for unknown flags.
HRESULT CoInitializeEx(std::uint32_t flags);
// CoInitializeEx for the apartment model.
HRESULT CoInitialize();
// Balances one successful initialisation; the last one ends COM on the thread. Without one, nothing.
void CoUninitialize();

} // namespace Tavrin::Platform

#include "platform/windowsmacros_pop.h"
