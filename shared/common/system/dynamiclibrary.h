// Loading a run-time library and finding functions in it, on dlopen and dlsym.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/windowsmacros_push.h"

namespace Tavrin {

// A loaded library as the loader hands it out; it owns nothing (CLibrary owns).
struct ModuleHandle {
    void* handle = nullptr;
    // Loaded only for its resources: it has no functions to call.
    bool resourceOnly = false;

    explicit operator bool() const noexcept { return handle != nullptr; }
};

// Load options: a library loaded with either of these is resource-only.
inline constexpr std::uint32_t LOAD_LIBRARY_AS_DATAFILE = 0x2;
inline constexpr std::uint32_t LOAD_LIBRARY_AS_IMAGE_RESOURCE = 0x20;

inline bool IsResourceOnly(ModuleHandle module) noexcept {
    return module.resourceOnly;
}

namespace DynamicLibrary {

// Loads the library (a path, or a name that the dynamic loader searches for). A library that cannot be
// loaded raises string resource 38021 (hresult 0x80439485) with the name as Arg1 and the loader's reason
// as Arg2.
ModuleHandle Open(const std::wstring& name, std::uint32_t loadOption);

// The address of the exported function; a function that the library does not export raises the
// loader's reason.
void* GetProcAddr(ModuleHandle module, std::string_view procName);

// Releases one load of the library.
void Free(ModuleHandle module) noexcept;

} // namespace DynamicLibrary

} // namespace Tavrin

#include "platform/windowsmacros_pop.h"
