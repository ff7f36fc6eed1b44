// quilletspc.Spectrum: one spectrum as Python sees it, over the values that C++ read, never a copy of them.
// It holds either the module's spectrum (LoadAll, Load, or made from arrays) or a sub-file that the reader
// of every SPC variant read.
#pragma once

#include "anyspcreader.h"
#include "spectrum.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace QuilletPython {

class SpectrumObject {
public:
    explicit SpectrumObject(Tavrin::Kyt::Common::Spectrum spectrum);
    SpectrumObject(std::shared_ptr<const Tavrin::Kyt::QuilletSpc::AnySpcFile> file, std::size_t index);

    pybind11::array X() const;
    pybind11::array Y() const;
    std::size_t Size() const;
    std::string XUnit() const;
    std::string YUnit() const;
    pybind11::object Z() const;
    pybind11::object W() const;
    pybind11::object Time() const;
    // A member of spctool's JSON form of the spectrum ("context", "operations" ...); None for a sub-file of
    // the reader of every variant, which has no descriptors.
    pybind11::object Descriptor(const char* key) const;
    std::string Repr() const;

    // The spectrum as the module writes it: its own, or one made from the sub-file's values, whose units
    // must be the module's (ValueError otherwise).
    Tavrin::Kyt::Common::Spectrum ModuleSpectrum() const;

private:
    std::shared_ptr<const Tavrin::Kyt::Common::Spectrum> m_spectrum;
    std::shared_ptr<const Tavrin::Kyt::QuilletSpc::AnySpcFile> m_file;
    std::size_t m_index = 0;
    // spctool's JSON form without x and y, made at the first look at a descriptor.
    mutable std::optional<pybind11::dict> m_descriptors;
};

// A spectrum of the module from array-likes and unit names as spctool takes them; x None gives the
// pixel indices. Bad values raise TypeError or ValueError.
Tavrin::Kyt::Common::Spectrum SpectrumFromArrays(const pybind11::object& x, const pybind11::object& y,
                                                 const std::string& xUnit, const std::string& yUnit);

void BindSpectrum(pybind11::module_& module);

} // namespace QuilletPython
