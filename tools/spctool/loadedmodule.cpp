/*
 * Opens a plug-in module as a shared library and looks up its exported entry points: the
 * registration function, and the function that reports the SDK version the module was built with.
 * CheckSdkVersion calls that version function and throws UserError when the shared SDK library
 * cannot run the module. DefaultModulePath prefers the module installed relative to the running
 * executable, found through /proc/self/exe, and otherwise falls back to the build tree's path.
 */
#include "loadedmodule.h"

#include "usererror.h"

#include "platform/unicode.h"
#include "sdkversion.h"

#include <string>

namespace Spctool {

LoadedModule::LoadedModule(const std::filesystem::path& path)
    : m_path(path), m_library(Tavrin::Platform::FromUtf8(path.string())) {}

RegisterTavrinPlugInsFunction LoadedModule::RegisterFunction() const {
    using Function = std::remove_pointer_t<RegisterTavrinPlugInsFunction>;
    return m_library.GetProcAddress<Function>(Tavrin::Kyt::Common::c_registerFunctionName);
}

unsigned LoadedModule::SdkVersion() const {
    using Function = std::remove_pointer_t<TavrinPlugInSdkVersionFunction>;
    return m_library.GetProcAddress<Function>(Tavrin::Kyt::Common::c_sdkVersionFunctionName)();
}

void CheckSdkVersion(const LoadedModule& module) {
    namespace Common = Tavrin::Kyt::Common;
    const unsigned built = module.SdkVersion();
    if (!Common::SdkVersionCompatible(built, Common::SdkVersionNumber())) {
        throw UserError("the module " + module.Path().string() + " was built for SDK " +
                        std::to_string(built) + ", which the SDK library " +
                        std::string(Common::SdkVersion()) + " cannot run");
    }
}

std::filesystem::path DefaultModulePath() {
    std::error_code error;
    // The error_code overload does not throw, so without /proc the build tree's path is used.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto installed = (self.parent_path() / QUILLET_INSTALLED_MODULE).lexically_normal();
        // A failing existence check counts as absent and also falls back.
        if (std::filesystem::exists(installed, error)) {
            return installed;
        }
    }
    return QUILLET_BUILD_MODULE;
}

} // namespace Spctool
