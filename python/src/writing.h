// write() and append(): spectra from array-likes or Spectrum objects into SPC files, as spctool write and
// spctool append do.
#pragma once

#include "spectrum.h"

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

namespace QuilletPython {

// The spectra that x (a Spectrum, a sequence of them, or an array-like with y) stands for.
std::vector<Tavrin::Kyt::Common::Spectrum> SpectraOf(const pybind11::object& x, const pybind11::object& y,
                                                     const std::string& xUnit, const std::string& yUnit,
                                                     bool many);

// The SPC layout: 0 evenly spaced X, 1 an X array with every spectrum, 2 one common X array.
int CheckedFormat(int format);

void BindWriting(pybind11::module_& module);

} // namespace QuilletPython
