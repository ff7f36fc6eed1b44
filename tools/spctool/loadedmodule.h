// A plug-in module loaded the way a host loads it, and where to find the module by default.
#pragma once

#include "pluginregistration.h"

#include <filesystem>
#include <memory>

namespace Spctool {

class LoadedModule {
public:
    explicit LoadedModule(const std::filesystem::path& path);
    RegisterTavrinPlugInsFunction RegisterFunction() const;
    const std::filesystem::path& Path() const noexcept { return m_path; }

private:
    struct Closer {
        void operator()(void* handle) const noexcept;
    };
    std::filesystem::path m_path;
    std::unique_ptr<void, Closer> m_handle;
};

// The installed module beside spctool, else the one of the build tree spctool came from.
std::filesystem::path DefaultModulePath();

} // namespace Spctool
