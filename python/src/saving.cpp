/*
 * Implements save(). The Python keywords are gathered into SaveOptions, and Save then turns the
 * spectrum into a module spectrum and the variables dict into parallel names and typed values. It
 * checks the format, loads the host module, gives its save parameters formatters of their own, and
 * applies the options. The module's file I/O object then writes the spectrum. Failures are
 * reported through Guarded with the target folder, and the GIL is released only around the write
 * itself; the written path comes back as UTF-8.
 */
#include "saving.h"

#include "errors.h"
#include "hostmodule.h"
#include "paths.h"
#include "pyspectrum.h"
#include "savenames.h"
#include "writing.h"

#include "inputvariables.h"
#include "platform/unicode.h"
#include "stringformatter.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace QuilletPython {

namespace py = pybind11;
namespace Common = Tavrin::Kyt::Common;
using Tavrin::Platform::FromUtf8;
using Tavrin::Platform::ToUtf8;

namespace {

// An unset optional field leaves the module's default for that parameter as it is. append and safe
// are always applied, and format defaults to 2, as the keyword does.
struct SaveOptions {
    std::optional<std::string> folder;
    std::optional<std::string> name;
    std::optional<std::string> folderMode;
    std::optional<std::string> fileNameMode;
    bool append = false;
    bool safe = false;
    std::optional<std::int64_t> maxSize;
    int format = 2;
};

// str as text, int as a 32-bit integer, bytes of one byte as a byte: what %s, %d and %b take.
Common::InputVariableMap::Value VariableValue(const std::string& name, const py::handle& value) {
    // The tests run in order. str comes first, and bytes of exactly one byte becomes that byte.
    // bool is excluded on purpose: Python's bool is a subclass of int, so True is rejected instead
    // of being taken as 1. An int such as 2147483648 lies outside the 32-bit range and raises
    // ValueError.
    if (py::isinstance<py::str>(value)) {
        return FromUtf8(value.cast<std::string>());
    }
    if (py::isinstance<py::bytes>(value) && py::len(value) == 1) {
        // The byte is read as a char and cast to uint8_t, so b"\xff" gives 255, not a negative
        // value.
        return static_cast<std::uint8_t>(value.cast<std::string>().front());
    }
    if (py::isinstance<py::int_>(value) && !py::isinstance<py::bool_>(value)) {
        const auto number = value.cast<long long>();
        if (number < std::numeric_limits<std::int32_t>::min() ||
            number > std::numeric_limits<std::int32_t>::max()) {
            throw py::value_error("variable " + name + " is outside the 32-bit integers");
        }
        return static_cast<std::int32_t>(number);
    }
    throw py::type_error("variable " + name + " must be str, int or bytes of one byte");
}

// The mode names as spctool takes them; a bad one is a ValueError naming the choices.
template <typename Parse> auto Mode(Parse parse, const std::string& text) {
    // The parser's CLI validation error becomes a ValueError that keeps its message.
    try {
        return parse(text);
    } catch (const CLI::ValidationError& error) {
        throw py::value_error(error.what());
    }
}

std::string Save(const py::object& spectrumArgument, const SaveOptions& options, const std::string& custom,
                 const py::object& variables, const py::object& modulePath) {
    // The type is checked before any other work, so a wrong argument fails before the module is
    // loaded.
    if (!py::isinstance<SpectrumObject>(spectrumArgument)) {
        throw py::type_error("save takes a Spectrum; quilletspc.Spectrum(x, y, ...) makes one from arrays");
    }
    const Common::Spectrum spectrum = spectrumArgument.cast<const SpectrumObject&>().ModuleSpectrum();
    const std::string module = modulePath.is_none() ? DefaultModulePath() : PathText(modulePath);
    std::vector<std::wstring> names;
    Common::InputVariableMap values;
    if (!variables.is_none()) {
        // The dict is walked in insertion order; names keeps that order, and each value is set
        // under the name just pushed.
        for (const auto& [key, value] : variables.cast<py::dict>()) {
            const std::string name = key.cast<std::string>();
            names.push_back(FromUtf8(name));
            values.Set(names.back(), VariableValue(name, value));
        }
    }
    // The format is checked before the module is loaded, so a bad format fails without loading it.
    const int format = CheckedFormat(options.format);
    // Failures name the folder the spectrum goes to.
    return Guarded(options.folder.value_or(""), [&] {
        const HostModule& host = HostModule::At(module);
        auto parameters = host.MakeParameters();
        // Formatters of their own, so that the factory's defaults are not changed under other saves.
        parameters->Folder = parameters->Folder
                                 ? std::make_shared<Common::StringFormatter>(*parameters->Folder)
                                 : std::make_shared<Common::StringFormatter>();
        parameters->Name = parameters->Name ? std::make_shared<Common::StringFormatter>(*parameters->Name)
                                            : std::make_shared<Common::StringFormatter>();
        if (options.folder) {
            parameters->Folder->SetFormat(FromUtf8(*options.folder));
        }
        // An empty folder format, whether it came from the option or from the module's defaults,
        // becomes ".", the current folder.
        if (parameters->Folder->GetFormat().empty()) {
            parameters->Folder->SetFormat(L".");
        }
        if (options.name) {
            parameters->Name->SetFormat(FromUtf8(*options.name));
        }
        // Both formatters get the variable names only when some were given; otherwise their
        // variable lists stay as they came.
        if (!names.empty()) {
            parameters->Folder->InputVariables = names;
            parameters->Name->InputVariables = names;
        }
        if (options.folderMode) {
            parameters->FolderMode = Mode(Spctool::FolderModeFromText, *options.folderMode);
        }
        if (options.fileNameMode) {
            parameters->FileNameMode = Mode(Spctool::FileNameModeFromText, *options.fileNameMode);
        }
        // Both flags are always assigned, so the module's defaults for them are replaced by False
        // unless set.
        parameters->Append = options.append;
        parameters->SafeAppendMode = options.safe;
        if (options.maxSize) {
            parameters->MaximumFileSize = *options.maxSize;
        }
        // The cast is within the enum's range because CheckedFormat has already checked the value.
        parameters->SpectrumFormat = static_cast<Tavrin::Kyt::QuilletSpc::SpectrumFormat>(format);
        const auto io = host.MakeFileIo();
        io->SetParameters(parameters);
        std::wstring written;
        {
            // Only C++ objects are used while the GIL is released: the spectrum, the values, the
            // parameters and the converted custom text.
            const py::gil_scoped_release release;
            written = io->SaveSpectrum(spectrum, &values, nullptr, FromUtf8(custom));
        }
        return ToUtf8(written);
    });
}

} // namespace

// Every argument after spectrum is keyword-only. folder goes through PathText like the other
// paths, name and the modes are cast to str, and max_size is cast to a 64-bit integer.
void BindSaving(py::module_& module) {
    module.def(
        "save",
        [](const py::object& spectrum, const py::object& folder, const py::object& name,
           const py::object& folderMode, const py::object& fileNameMode, bool append, bool safe,
           const py::object& maxSize, int format, const std::string& custom, const py::object& variables,
           const py::object& modulePath) {
            SaveOptions options;
            const auto text = [](const py::object& value) {
                return value.is_none() ? std::nullopt : std::optional(value.cast<std::string>());
            };
            options.folder = folder.is_none() ? std::nullopt : std::optional(PathText(folder));
            options.name = text(name);
            options.folderMode = text(folderMode);
            options.fileNameMode = text(fileNameMode);
            options.append = append;
            options.safe = safe;
            options.maxSize = maxSize.is_none() ? std::nullopt : std::optional(maxSize.cast<std::int64_t>());
            options.format = format;
            return Save(spectrum, options, custom, variables, modulePath);
        },
        py::arg("spectrum"), py::kw_only(), py::arg("folder") = py::none(), py::arg("name") = py::none(),
        py::arg("folder_mode") = py::none(), py::arg("file_name_mode") = py::none(),
        py::arg("append") = false, py::arg("safe") = false, py::arg("max_size") = py::none(),
        py::arg("format") = 2, py::arg("custom") = "", py::arg("variables") = py::none(),
        py::arg("module") = py::none(),
        R"(Saves a spectrum through the plug-in module as a host saves it, as spctool save does; returns the
path written.

The module is loaded with dlopen (module: its path; default the installed one
beside this package, else the build tree's) and its save driver names the
file: folder and name are formats whose placeholders %s, %d and %b take the
variables (a dict, in its order: str, int, or bytes of one byte); an empty
folder is the current one. folder_mode and file_name_mode take spctool's
names (fixed, hour-minute, day ...; name, increment, timestamp ...) in any
case, or their numbers. append grows an existing file (safe: through a copy);
max_size is the size limit in bytes past which the next running index is
taken; format as for write(); custom is the custom information of a new file.)");
}

} // namespace QuilletPython
