// save(): a spectrum saved through the plug-in module loaded as a host loads it, as spctool save does.
#pragma once

#include <pybind11/pybind11.h>

namespace QuilletPython {

void BindSaving(pybind11::module_& module);

} // namespace QuilletPython
