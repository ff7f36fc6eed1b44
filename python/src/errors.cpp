#include "errors.h"

#include "platform/unicode.h"

#include <cstdint>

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
    // The classes live in Python, where the OSError flavours are chosen by the code.
    const py::object exception = py::module_::import("quilletspc._errors")
                                     .attr("_error_of")(code, message, ToUtf8(error.GetLocation()), path);
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
    throw py::error_already_set();
}

} // namespace QuilletPython
