// One loaded run-time library, freed with its owner.
#pragma once

#include "system/dynamiclibrary.h"

#include <string>
#include <string_view>

namespace Tavrin {

class CLibrary {
public:
    CLibrary() noexcept = default;
    // An empty name loads nothing. Otherwise the library is loaded with the load option (see
    // DynamicLibrary::Open, whose error a library that cannot be loaded raises); own = false leaves it
    // loaded when this object goes.
    explicit CLibrary(const std::wstring& name, bool own = true, std::uint32_t loadOption = 0);
    CLibrary(CLibrary&& other) noexcept;
    CLibrary& operator=(CLibrary&& other) noexcept;
    CLibrary(const CLibrary&) = delete;
    CLibrary& operator=(const CLibrary&) = delete;
    ~CLibrary();

    bool IsLoaded() const noexcept { return static_cast<bool>(m_module); }
    ModuleHandle Handle() const noexcept { return m_module; }

    // The exported function of that name as a pointer of type Function.
    template <typename Function> Function* GetProcAddress(std::string_view name) const {
        return reinterpret_cast<Function*>(DynamicLibrary::GetProcAddr(m_module, name));
    }

private:
    ModuleHandle m_module;
    bool m_own = false;
};

} // namespace Tavrin
