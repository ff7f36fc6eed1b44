// quilletspc.File, read() and load(): the spectra of an SPC file as Python objects.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace QuilletPython {

// Holds a file's path, spectra list, memo, log text and X object; the constructor sets each one
// and nothing changes them afterwards, since the class offers only const accessors.
class FileObject {
public:
    FileObject(std::string path, pybind11::list spectra, std::string memo, std::string logText,
               pybind11::object x);

    const std::string& Path() const noexcept { return m_path; }
    const pybind11::list& Spectra() const noexcept { return m_spectra; }
    const std::string& Memo() const noexcept { return m_memo; }
    const std::string& LogText() const noexcept { return m_logText; }
    const pybind11::object& X() const noexcept { return m_x; }

private:
    std::string m_path;
    pybind11::list m_spectra;
    std::string m_memo;
    std::string m_logText;
    pybind11::object m_x;
};

void BindFile(pybind11::module_& module);

} // namespace QuilletPython
