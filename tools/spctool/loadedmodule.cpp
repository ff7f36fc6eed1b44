#include "loadedmodule.h"

#include "diagnostics/tavrinexception.h"
#include "platform/unicode.h"

#include <dlfcn.h>

namespace Spctool {

void LoadedModule::Closer::operator()(void* handle) const noexcept {
    dlclose(handle);
}

LoadedModule::LoadedModule(const std::filesystem::path& path)
    : m_path(path), m_handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!m_handle) {
        const char* reason = dlerror();
        Tavrin::CTavrinException(L"Cannot load the plug-in module %1: %2")
            .WithArgs(path.wstring(), Tavrin::Platform::FromUtf8(reason != nullptr ? reason : ""))
            .Throw();
    }
}

RegisterTavrinPlugInsFunction LoadedModule::RegisterFunction() const {
    void* symbol = dlsym(m_handle.get(), Tavrin::Kyt::Common::c_registerFunctionName);
    if (symbol == nullptr) {
        Tavrin::CTavrinException(L"The module %1 does not export RegisterTavrinPlugIns.")
            .WithArgs(m_path.wstring())
            .Throw();
    }
    return reinterpret_cast<RegisterTavrinPlugInsFunction>(symbol);
}

std::filesystem::path DefaultModulePath() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto installed = self.parent_path().parent_path() / "lib" / "tavrin" / "libquilletspc.so";
        if (std::filesystem::exists(installed, error)) {
            return installed;
        }
    }
    return QUILLET_BUILD_MODULE;
}

} // namespace Spctool
