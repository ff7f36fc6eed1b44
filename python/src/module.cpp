// The extension module quilletspc._quilletspc; the package quilletspc re-exports it.
#include "pyfile.h"
#include "pyspectrum.h"
#include "saving.h"
#include "writing.h"

#include <pybind11/pybind11.h>

PYBIND11_MODULE(_quilletspc, module) {
    module.doc() = "The SPC plug-in's core: SPC files as numpy arrays, without copies.";
    QuilletPython::BindSpectrum(module);
    QuilletPython::BindFile(module);
    QuilletPython::BindWriting(module);
    QuilletPython::BindSaving(module);
}
