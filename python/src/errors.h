// The module's errors as Python exceptions: quilletspc.Error with the HRESULT as code and the place in the
// module as location; an OSError too where the cause is the system's.
#pragma once

#include "diagnostics/tavrinexceptiontype.h"

#include <pybind11/pybind11.h>

#include <string>
#include <utility>

namespace QuilletPython {

// Raises the Python form of error as a pending Python exception (error_already_set); path is the file
// that the failed call worked on, named in the message when the module's text does not name it already.
[[noreturn]] void RaiseModuleError(const Tavrin::CTavrinException& error, const std::string& path);

// Runs work, turning a module error into quilletspc.Error for path.
template <typename Work> decltype(auto) Guarded(const std::string& path, Work&& work) {
    try {
        return std::forward<Work>(work)();
    } catch (const Tavrin::CTavrinException& error) {
        RaiseModuleError(error, path);
    }
}

} // namespace QuilletPython
