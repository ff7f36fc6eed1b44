/*
 * Turns Python path arguments into text and finds the plug-in module, preferring an installed copy
 * beside this shared library.
 */
#include "paths.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace QuilletPython {

namespace py = pybind11;

std::string PathText(const py::handle& path) {
    const py::object text = py::module_::import("os").attr("fsdecode")(path);
    return text.cast<std::string>();
}

std::string DefaultModulePath() {
    Dl_info self{};
    // dladdr on a function of this library gives the file that the library was loaded from.
    if (dladdr(reinterpret_cast<const void*>(&DefaultModulePath), &self) != 0 && self.dli_fname != nullptr) {
        const auto installed =
            (std::filesystem::path(self.dli_fname).parent_path() / QUILLET_INSTALLED_MODULE)
                .lexically_normal();
        std::error_code error;
        // With the error_code form, a failed check throws nothing and counts as absent.
        if (std::filesystem::exists(installed, error)) {
            return installed.string();
        }
    }
    return QUILLET_BUILD_MODULE;
}

} // namespace QuilletPython
