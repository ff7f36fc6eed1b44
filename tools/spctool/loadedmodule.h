// A plug-in module loaded the way a host loads it, and where to find the module by default.
#pragma once

#include "pluginregistration.h"
#include "system/library.h"

#include <filesystem>

namespace Spctool {

class LoadedModule {
public:
    explicit LoadedModule(const std::filesystem::path& path);
    RegisterTavrinPlugInsFunction RegisterFunction() const;
    const std::filesystem::path& Path() const noexcept { return m_path; }

private:
    std::filesystem::path m_path;
    Tavrin::CLibrary m_library;
};

// The installed module beside spctool, else the one of the build tree spctool came from.
std::filesystem::path DefaultModulePath();

} // namespace Spctool
