/*
 * Wraps one spectrum for Python in one of two forms: a shared, immutable module spectrum, or a
 * shared parsed SPC file plus the index of one of its sub-files. Every accessor tests m_spectrum
 * first and otherwise reads the sub-file, so exactly one form is expected to be set. The arrays
 * are returned as read-only views, each given the shared pointer that owns its values.
 * ModuleSpectrum and SpectrumFromArrays turn either form, or raw array-likes, into a module
 * spectrum for writing, and BindSpectrum registers the class with its constructor and properties.
 */
#include "pyspectrum.h"

#include "arrays.h"
#include "jsonobjects.h"
#include "spectrumtext.h"
#include "times.h"
#include "unitnames.h"

#include "diagnostics/tavrinexceptiontype.h"
#include "platform/unicode.h"
#include "spectrometerdescription.h"
#include "stringhelper.h"

#include <cmath>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace QuilletPython {

namespace py = pybind11;
namespace Common = Tavrin::Kyt::Common;
using Tavrin::Kyt::QuilletSpc::AnySpcFile;
using Tavrin::Platform::ToUtf8;

namespace {

// Converts any array-like to a contiguous float64 array through ensure with forcecast, so Python
// lists and integer arrays are converted rather than rejected. On failure ensure gives a null
// array and leaves a Python error set, which PyErr_Clear drops before the TypeError is raised.
// Only one-dimensional input passes: a 2x3 array gives "must be one-dimensional, not of 2
// dimensions". The values are copied into the vector, so the result does not depend on the Python
// object.
std::vector<double> Values(const py::object& values, const char* name) {
    const auto array = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(values);
    if (!array) {
        PyErr_Clear();
        throw py::type_error(std::string(name) + " must be an array-like of numbers");
    }
    if (array.ndim() != 1) {
        throw py::value_error(std::string(name) + " must be one-dimensional, not of " +
                              std::to_string(array.ndim()) + " dimensions");
    }
    return {array.data(), array.data() + array.size()};
}

// Runs a unit parser on the option name and the unit text, and returns whatever that parser
// returns (an XUnit or a YUnit). The library's exception becomes a ValueError carrying its text,
// or its message when that text is empty.
template <typename Convert> auto UnitOf(Convert convert, const char* option, const std::string& name) {
    try {
        return convert(option, name);
    } catch (const Tavrin::CTavrinException& error) {
        throw py::value_error(ToUtf8(error.GetText().empty() ? error.GetMessage() : error.GetText()));
    }
}

} // namespace

// The spectrum is moved into a shared const object, so copies of this wrapper and every array view
// share the one immutable spectrum.
SpectrumObject::SpectrumObject(Common::Spectrum spectrum)
    : m_spectrum(std::make_shared<const Common::Spectrum>(std::move(spectrum))) {}

// Keeps the whole parsed file alive. The index must be below the file's sub-file count, because
// the accessors index subfiles with operator[] and no bound check.
SpectrumObject::SpectrumObject(std::shared_ptr<const AnySpcFile> file, std::size_t index)
    : m_file(std::move(file)), m_index(index) {}

py::array SpectrumObject::X() const {
    if (m_spectrum) {
        return ReadOnlyView(m_spectrum->X(), m_spectrum);
    }
    // The sub-file's x is itself a shared pointer, so the view is tied to the owner of that X
    // array rather than to the whole file.
    const auto& x = m_file->subfiles[m_index].x;
    return ReadOnlyView(*x, x);
}

py::array SpectrumObject::Y() const {
    if (m_spectrum) {
        return ReadOnlyView(m_spectrum->Y(), m_spectrum);
    }
    // y is a plain member of the sub-file, so this view keeps the whole file alive.
    return ReadOnlyView(m_file->subfiles[m_index].y, m_file);
}

std::size_t SpectrumObject::Size() const {
    // Both forms count points from Y.
    return m_spectrum ? m_spectrum->Y().size() : m_file->subfiles[m_index].y.size();
}

std::string SpectrumObject::XUnit() const {
    // Module spectra turn the unit into its name through the library and convert that wide text to
    // UTF-8; a sub-file gives the unit name that the reader stored.
    return m_spectrum ? ToUtf8(Common::ToString(m_spectrum->XUnit())) : m_file->xUnit.name;
}

std::string SpectrumObject::YUnit() const {
    return m_spectrum ? ToUtf8(Spctool::YUnitName(m_spectrum->YUnit())) : m_file->yUnit.name;
}

py::object SpectrumObject::Z() const {
    // Only sub-files report Z; module spectra give None.
    return m_spectrum ? py::object(py::none()) : py::object(py::float_(m_file->subfiles[m_index].z));
}

py::object SpectrumObject::W() const {
    // W is None for module spectra, and also for files with zero W planes, even though each
    // sub-file still has a w field.
    if (m_spectrum || m_file->wPlanes == 0) {
        return py::none();
    }
    return py::float_(m_file->subfiles[m_index].w);
}

py::object SpectrumObject::Time() const {
    // A module spectrum takes its time from the context timestamp, a file time; a sub-file takes
    // it from the file's packed date. Both DateTimeOf overloads give None when no time is held.
    return m_spectrum ? DateTimeOf(m_spectrum->Context().Timestamp) : DateTimeOf(m_file->date);
}

py::object SpectrumObject::Descriptor(const char* key) const {
    if (!m_spectrum) {
        return py::none();
    }
    // The JSON form is built on the first descriptor lookup and cached in the mutable member, so
    // later lookups of any key reuse it. x and y are erased because they are served as array
    // views.
    if (!m_descriptors) {
        auto json = Spctool::SpectrumToJson(*m_spectrum);
        json.erase("x");
        json.erase("y");
        m_descriptors = ToPython(json).cast<py::dict>();
    }
    // A key missing from the JSON form raises KeyError instead of returning None.
    return (*m_descriptors)[key];
}

// Gives, for example, "<quilletspc.Spectrum of 512 points, Nanometers / Counts>".
std::string SpectrumObject::Repr() const {
    return "<quilletspc.Spectrum of " + std::to_string(Size()) + " points, " + XUnit() + " / " + YUnit() +
           ">";
}

// A module spectrum is returned as a copy. For a sub-file, a new spectrum is built from the file's
// Y unit and values, with an empty context, a default spectrometer description, two null pointers
// and NaN, and WithX then gives it the X values and unit. Unit names that the module does not know
// raise ValueError through UnitOf.
Common::Spectrum SpectrumObject::ModuleSpectrum() const {
    if (m_spectrum) {
        return *m_spectrum;
    }
    const auto& subfile = m_file->subfiles[m_index];
    // The Y unit is parsed before the X unit, so when both names are unknown, the y_unit error is
    // the one raised.
    Common::Spectrum spectrum(UnitOf(Spctool::YUnitOfOption, "y_unit", m_file->yUnit.name), subfile.y,
                              Common::Context(L""), std::make_shared<const Common::SpectrometerDescription>(),
                              nullptr, nullptr, std::numeric_limits<double>::quiet_NaN());
    return spectrum.WithX(UnitOf(Spctool::XUnitOfOption, "x_unit", m_file->xUnit.name), *subfile.x);
}

// The steps run in a fixed order: y is converted, then the X unit and the Y unit are parsed, then
// x is converted and its length checked. An x of 3 values with a y of 4 raises "x and y differ in
// length (3 and 4)".
Common::Spectrum SpectrumFromArrays(const py::object& x, const py::object& y, const std::string& xUnit,
                                    const std::string& yUnit) {
    std::vector<double> yValues = Values(y, "y");
    const Common::XUnit xUnitValue = UnitOf(Spctool::XUnitOfOption, "x_unit", xUnit);
    const Common::YUnit yUnitValue = UnitOf(Spctool::YUnitOfOption, "y_unit", yUnit);
    std::optional<std::vector<double>> xValues;
    if (!x.is_none()) {
        xValues = Values(x, "x");
        if (xValues->size() != yValues.size()) {
            throw py::value_error("x and y differ in length (" + std::to_string(xValues->size()) + " and " +
                                  std::to_string(yValues.size()) + ")");
        }
    }
    Common::Spectrum spectrum(yUnitValue, std::move(yValues), Common::Context(L""),
                              std::make_shared<const Common::SpectrometerDescription>(), nullptr, nullptr,
                              std::numeric_limits<double>::quiet_NaN());
    // With x None, WithX gets back the X that the spectrum was built with from Y alone, so only
    // the X unit changes.
    return spectrum.WithX(xUnitValue, xValues ? *xValues : spectrum.X());
}

// Each descriptor property calls Descriptor with its JSON key; sensor_temperature looks up the
// camelCase key "sensorTemperature".
void BindSpectrum(py::module_& module) {
    py::class_<SpectrumObject>(module, "Spectrum", R"(One spectrum: Y values over an X axis with their units.

The arrays x and y are read-only float64 views of the values that the module
read: no copy is made, and each array's base keeps those values alive.
Spectra that the module's own loader read also carry the descriptors of
spctool's JSON form (context, description, properties, acquisition,
resampling, operations, sensor_temperature); those read by the reader of
every SPC variant carry z (and w) instead, and their descriptors are None.

Spectrum(x, y, x_unit="Pixel", y_unit="Counts") makes one from array-likes,
for write(), append() and save(); x None gives the pixel indices.)")
        .def(py::init([](const py::object& x, const py::object& y, const std::string& xUnit,
                         const std::string& yUnit) {
                 // Goes through SpectrumFromArrays, so a Spectrum made in Python is always the
                 // module form and has descriptors rather than z and w.
                 return SpectrumObject(SpectrumFromArrays(x, y, xUnit, yUnit));
             }),
             py::arg("x"), py::arg("y"), py::arg("x_unit") = "Pixel", py::arg("y_unit") = "Counts")
        .def_property_readonly("x", &SpectrumObject::X, "X values: a read-only float64 view, no copy.")
        .def_property_readonly("y", &SpectrumObject::Y, "Y values: a read-only float64 view, no copy.")
        .def_property_readonly("x_unit", &SpectrumObject::XUnit,
                               "The X unit by spctool's name (\"Nanometers\", \"Wavenumber\" ...).")
        .def_property_readonly("y_unit", &SpectrumObject::YUnit,
                               "The Y unit by spctool's name (\"Counts\", \"Absorbance\" ...).")
        .def_property_readonly("z", &SpectrumObject::Z,
                               "The sub-file's Z value in the file's Z unit, from the reader of every "
                               "variant; None for the module's own spectra, whose Z seconds are in time.")
        .def_property_readonly("w", &SpectrumObject::W,
                               "The sub-file's W value for a file with W planes; else None.")
        .def_property_readonly("time", &SpectrumObject::Time,
                               "When the spectrum was taken, a naive datetime in the file's local time; None "
                               "when the file holds no time.")
        .def_property_readonly(
            "context", [](const SpectrumObject& s) { return s.Descriptor("context"); },
            "dict with user, computer, description and timestamp (spctool's time-stamp text), or None.")
        .def_property_readonly(
            "description", [](const SpectrumObject& s) { return s.Descriptor("description"); },
            "The instrument as a dict with spctool's keys (spectrometerType, detectorSerial ...), or None.")
        .def_property_readonly(
            "properties", [](const SpectrumObject& s) { return s.Descriptor("properties"); },
            "The calibration as a dict (p, q, c1, c2, c3), or None when the spectrum has none.")
        .def_property_readonly(
            "acquisition", [](const SpectrumObject& s) { return s.Descriptor("acquisition"); },
            "dict with average and integrationTime, or None when the spectrum has none.")
        .def_property_readonly(
            "resampling", [](const SpectrumObject& s) { return s.Descriptor("resampling"); },
            "The resampling parameters as a dict with spctool's keys, or None.")
        .def_property_readonly(
            "operations", [](const SpectrumObject& s) { return s.Descriptor("operations"); },
            "The processing history as a list of operation names, or None.")
        .def_property_readonly(
            "sensor_temperature", [](const SpectrumObject& s) { return s.Descriptor("sensorTemperature"); },
            "The sensor temperature in degrees Celsius, or None when unknown.")
        .def("__len__", &SpectrumObject::Size, "The number of points.")
        .def("__repr__", &SpectrumObject::Repr);
}

} // namespace QuilletPython
