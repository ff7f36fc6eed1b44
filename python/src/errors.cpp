#include "errors.h"

#include "platform/unicode.h"

#include <cerrno>
#include <cstdint>
#include <sys/stat.h>

namespace QuilletPython {

namespace py = pybind11;

void RaiseModuleError(const Tavrin::CTavrinException& error, const std::string& path) {
    using Tavrin::Platform::ToUtf8;
    const std::wstring& text = error.GetText().empty() ? error.GetMessage() : error.GetText();
    std::string message = ToUtf8(text);
    if (!path.empty() && message.find(path) == std::string::npos) {
        message = path + ": " + message;
    }
    const auto code = static_cast<std::uint32_t>(error.GetHResult());
    // A file that the system cannot reach is the system's cause, whatever the module's code says of it.
    struct stat status {};
    const int cause = !path.empty() && stat(path.c_str(), &status) != 0 ? errno : 0;
    // The classes live in Python, where the OSError flavours are chosen by the code.
    const py::object exception =
        py::module_::import("quilletspc._errors")
            .attr("_error_of")(code, message, ToUtf8(error.GetLocation()), path, cause);
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
    throw py::error_already_set();
}

} // namespace QuilletPython
