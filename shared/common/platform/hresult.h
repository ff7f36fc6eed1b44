// Status codes in the COM form: the error model speaks them, the Linux stand-ins produce them.
#pragma once

#include <cstdint>

#include "platform/windowsmacros_push.h"

namespace Tavrin {

using HRESULT = std::int32_t;

constexpr HRESULT MakeHResult(std::uint32_t bits) noexcept {
    return static_cast<HRESULT>(bits);
}

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000E);
inline constexpr HRESULT E_FAIL = MakeHResult(0x80004005);
inline constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057);
inline constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001);
inline constexpr HRESULT E_POINTER = MakeHResult(0x80004003);
inline constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFF);
inline constexpr HRESULT CO_E_NOTINITIALIZED = MakeHResult(0x800401F0);
inline constexpr HRESULT RPC_E_CHANGED_MODE = MakeHResult(0x80010106);

constexpr bool Failed(HRESULT hr) noexcept {
    return hr < 0;
}
constexpr std::uint32_t FacilityOf(HRESULT hr) noexcept {
    return (static_cast<std::uint32_t>(hr) >> 16) & 0x1FFF;
}
constexpr std::uint32_t CodeOf(HRESULT hr) noexcept {
    return static_cast<std::uint32_t>(hr) & 0xFFFF;
}

// A system error number (on Linux an errno value) in its HRESULT form, facility WIN32.
constexpr HRESULT HResultFromWin32(std::uint32_t code) noexcept {
    return code == 0 ? S_OK : MakeHResult(0x80070000 | (code & 0xFFFF));
}

} // namespace Tavrin

#include "platform/windowsmacros_pop.h"
