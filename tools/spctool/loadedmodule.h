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
    // The TAVRIN_SDK_VERSION that the module was built with.
    unsigned SdkVersion() const;
    const std::filesystem::path& Path() const noexcept { return m_path; }

private:
    std::filesystem::path m_path;
    Tavrin::CLibrary m_library;
};

// Refuses a module built for an SDK that the loaded library cannot run: another major version, or a newer
// minor one.
void CheckSdkVersion(const LoadedModule& module);

// The installed module beside spctool, else the one of the build tree spctool came from.
std::filesystem::path DefaultModulePath();

} // namespace Spctool
