// Paths from Python (str or os.PathLike) as the module takes them, and where the plug-in module lies.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace QuilletPython {

// os.fspath of the argument as UTF-8 text; bytes paths are decoded as the file system encodes them.
std::string PathText(const pybind11::handle& path);

// The installed plug-in module beside this package, else the one of the build tree it came from.
std::string DefaultModulePath();

} // namespace QuilletPython
