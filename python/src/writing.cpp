/*
 * Implements write() and append(). Both check the format, collect spectra through SpectraOf, and
 * run the library writer inside Guarded with the GIL released. write takes one spectrum and
 * creates the file with a timestamp text. append takes one spectrum or several and passes them
 * with the safe flag to SafeAppend.
 */
#include "writing.h"

#include "errors.h"
#include "paths.h"
#include "pyspectrum.h"
#include "spectrumtext.h"
#include "times.h"
#include "timestamptext.h"

#include "append/safeappend.h"
#include "platform/filetime.h"
#include "platform/unicode.h"
#include "save/singlefilewriter.h"
#include "savespectrumparametersspc.h"

#include <optional>
#include <utility>

namespace QuilletPython {

namespace py = pybind11;
namespace Common = Tavrin::Kyt::Common;
namespace QuilletSpc = Tavrin::Kyt::QuilletSpc;
using Tavrin::Platform::FromUtf8;

// Accepts only values from SpectrumFormatEvenX to SpectrumFormatCommonX; 3, for example, raises a
// ValueError that names it. The value is returned unchanged so that callers can cast it to the
// enum.
int CheckedFormat(int format) {
    if (format < QuilletSpc::SpectrumFormatEvenX || format > QuilletSpc::SpectrumFormatCommonX) {
        throw py::value_error(
            "format must be 0 (evenly spaced X), 1 (an X array with every spectrum) or 2 (one "
            "common X array), not " +
            std::to_string(format));
    }
    return format;
}

// With many false, only a single Spectrum or arrays are accepted, and a list of spectra is treated
// as an array-like x. Only the first item decides whether the sequence is one of spectra, and a
// later item that is not a Spectrum raises TypeError. An empty list never counts as spectra and
// takes the array path. A y given together with spectra raises TypeError.
std::vector<Common::Spectrum> SpectraOf(const py::object& x, const py::object& y, const std::string& xUnit,
                                        const std::string& yUnit, bool many) {
    const bool spectrumGiven = py::isinstance<SpectrumObject>(x);
    const bool sequenceOfSpectra =
        many && !spectrumGiven && (py::isinstance<py::list>(x) || py::isinstance<py::tuple>(x)) &&
        py::len(x) != 0 && py::isinstance<SpectrumObject>(x.cast<py::sequence>()[0]);
    if ((spectrumGiven || sequenceOfSpectra) && !y.is_none()) {
        throw py::type_error("y goes with x values; a Spectrum carries its own");
    }
    if (spectrumGiven) {
        return {x.cast<const SpectrumObject&>().ModuleSpectrum()};
    }
    if (sequenceOfSpectra) {
        std::vector<Common::Spectrum> spectra;
        for (const py::handle item : x) {
            if (!py::isinstance<SpectrumObject>(item)) {
                throw py::type_error("a sequence of spectra holds only Spectrum objects");
            }
            spectra.push_back(item.cast<const SpectrumObject&>().ModuleSpectrum());
        }
        return spectra;
    }
    if (y.is_none()) {
        throw py::type_error("y is required with x values (or give a Spectrum as x)");
    }
    return {SpectrumFromArrays(x, y, xUnit, yUnit)};
}

namespace {

// The path, format, spectrum and time are all checked before Guarded runs, so argument errors are
// raised before any file is touched. With timestamp None, the current local file time is read
// after the GIL is released.
void Write(const py::object& pathArgument, const py::object& x, const py::object& y, const std::string& xUnit,
           const std::string& yUnit, int format, const std::string& custom, const py::object& timestamp) {
    const std::string path = PathText(pathArgument);
    QuilletSpc::SaveSpectrumParametersSpc parameters;
    parameters.SpectrumFormat = static_cast<QuilletSpc::SpectrumFormat>(CheckedFormat(format));
    // SpectraOf with many false gives exactly one spectrum, so front() is that spectrum.
    const Common::Spectrum spectrum = SpectraOf(x, y, xUnit, yUnit, false).front();
    const std::optional<Tavrin::Platform::FILETIME> time = FileTimeOf(timestamp);
    Guarded(path, [&] {
        const py::gil_scoped_release release;
        // The time of saving in the one form that the packed date is read from, as spctool write has it.
        const std::wstring text =
            Spctool::FormatTimestampText(time ? *time : Tavrin::Platform::GetLocalFileTime());
        QuilletSpc::SaveSingleFile(FromUtf8(path), spectrum, text, &parameters, FromUtf8(custom));
    });
}

void Append(const py::object& pathArgument, const py::object& x, const py::object& y,
            const std::string& xUnit, const std::string& yUnit, int format, bool safe) {
    const std::string path = PathText(pathArgument);
    QuilletSpc::SaveSpectrumParametersSpc parameters;
    parameters.SpectrumFormat = static_cast<QuilletSpc::SpectrumFormat>(CheckedFormat(format));
    parameters.SafeAppendMode = safe;
    const std::vector<Common::Spectrum> spectra = SpectraOf(x, y, xUnit, yUnit, true);
    Guarded(path, [&] {
        const py::gil_scoped_release release;
        QuilletSpc::SafeAppend(FromUtf8(path), spectra, &parameters);
    });
}

} // namespace

// y defaults to None for the Spectrum form, and every argument after it is keyword-only.
void BindWriting(py::module_& module) {
    module.def("write", &Write, py::arg("path"), py::arg("x"), py::arg("y") = py::none(), py::kw_only(),
               py::arg("x_unit") = "Pixel", py::arg("y_unit") = "Counts", py::arg("format") = 2,
               py::arg("custom") = "", py::arg("timestamp") = py::none(),
               R"(Writes one spectrum as a new SPC file, as spctool write does; an existing file is replaced.

x and y are array-likes of equal length (x None: the pixel indices), with
units by spctool's names; or x is a Spectrum, written with its descriptors,
and y is left out. format: 0 evenly spaced X, 1 or 2 an X array. custom is
the last line of the log text; timestamp (a datetime, default now) the time
of saving. A file is readable by load() only when the spectrum has
acquisition parameters and properties (a binary log).)");
    module.def("append", &Append, py::arg("path"), py::arg("x"), py::arg("y") = py::none(), py::kw_only(),
               py::arg("x_unit") = "Pixel", py::arg("y_unit") = "Counts", py::arg("format") = 2,
               py::arg("safe") = false,
               R"(Appends spectra as further sub-files of an SPC file, as spctool append does.

x and y are array-likes as for write(); or x is a Spectrum, or a list of them
appended in order. safe appends through a copy that takes the file's place
when every spectrum is in; without it an append in place keeps a rollback
journal, and a failure keeps the spectra appended before it.)");
}

} // namespace QuilletPython
