/*
 * Binds read() and load() to Python. read runs LoadFile on a worker thread that Ctrl-C can stop.
 * It then builds a File whose spectra come from LoadAll or from the every-variant reader's shared
 * result. load calls Load with the GIL released. Guarded turns module errors into quilletspc.Error
 * naming the path.
 */
#include "pyfile.h"

#include "arrays.h"
#include "errors.h"
#include "filetexts.h"
#include "interruptible.h"
#include "paths.h"
#include "pyspectrum.h"
#include "spckind.h"

#include "anyspcreader.h"
#include "diagnostics/tavrinexceptiontype.h"
#include "platform/unicode.h"
#include "quilletspcimpl.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace QuilletPython {

namespace py = pybind11;
namespace Common = Tavrin::Kyt::Common;
using Tavrin::Kyt::QuilletSpc::AnySpcFile;
using Tavrin::Platform::FromUtf8;

namespace {

// What a read gives, made without the GIL.
struct LoadedFile {
    std::vector<Common::Spectrum> spectra;
    // Set only when LoadAll failed and the every-variant reader took the file; MakeFileObject
    // chooses its branch by it.
    std::shared_ptr<const AnySpcFile> any;
    FileTexts texts;
};

// LoadAll's spectra, or, for a file that it refuses for its kind (decided by the file's header, or
// integer Y values under a header of its kind), the reader of every variant's; that reader's refusal
// for a file that is no SPC file, else LoadAll's failure, with its code and location.
LoadedFile LoadFile(const std::string& path, const bool* stop) {
    const std::wstring name = FromUtf8(path);
    LoadedFile file;
    try {
        file.spectra = Tavrin::Kyt::QuilletSpc::QuilletSpcImpl().LoadAll(name, stop);
        // A failure here also lands in the handler below. If the other reader then takes the file,
        // any is set and spectra are ignored.
        file.texts = ReadFileTexts(name);
        return file;
    } catch (const Tavrin::CTavrinException& error) {
        // A failure that carries a system error is rethrown unchanged; only other failures are
        // tried with the other reader.
        if (error.GetSystemError() != Tavrin::S_OK) {
            throw;
        }
        // A file that is no SPC file at all gets the other reader's word for it, which says so.
        const Tavrin::Kyt::QuilletSpc::SpcKind kind = Tavrin::Kyt::QuilletSpc::SpcKindOfFile(name).kind;
        std::optional<AnySpcFile> any;
        try {
            any = Tavrin::Kyt::QuilletSpc::ReadAnySpc(name);
        } catch (const Tavrin::CTavrinException&) {
            // For a file not of the module's own kind, the other reader's refusal is what is
            // raised.
            if (kind != Tavrin::Kyt::QuilletSpc::SpcKind::Own) {
                throw;
            }
        }
        // In the outer handler a bare throw rethrows LoadAll's exception. For the module's own
        // kind this happens unless the other reader succeeded and found integer Y values.
        if (!any || (kind == Tavrin::Kyt::QuilletSpc::SpcKind::Own && !any->integerY)) {
            throw;
        }
        file.any = std::make_shared<const AnySpcFile>(std::move(*any));
    }
    // These texts get the same NUL cut and code-page conversion as ReadFileTexts.
    file.texts = {FileText(file.any->memo), FileText(file.any->logText)};
    return file;
}

FileObject MakeFileObject(std::string path, LoadedFile loaded) {
    py::list spectra;
    py::object x = py::none();
    if (loaded.any) {
        const auto& subfiles = loaded.any->subfiles;
        for (std::size_t i = 0; i < subfiles.size(); ++i) {
            // Each SpectrumObject gets the shared AnySpcFile and the index of its sub-file.
            spectra.append(py::cast(SpectrumObject(loaded.any, i)));
        }
        // Only pointer equality of the X vectors decides, not equal values. A file with no
        // sub-files gives None.
        const bool shared =
            !subfiles.empty() && std::all_of(subfiles.begin(), subfiles.end(),
                                             [&](const auto& s) { return s.x == subfiles.front().x; });
        if (shared) {
            // The shared_ptr to the X vector owns the view and keeps it alive beyond the File.
            x = ReadOnlyView(*subfiles.front().x, subfiles.front().x);
        }
    } else {
        const auto& all = loaded.spectra;
        const bool shared =
            !all.empty() && std::all_of(all.begin(), all.end(), [&](const Common::Spectrum& s) {
                // Spectra that share X storage return references to the same object, so their
                // addresses match.
                return &s.X() == &all.front().X();
            });
        if (shared) {
            // The copy is taken before the spectra are moved below, and the view points at the
            // copy's X.
            auto owner = std::make_shared<const Common::Spectrum>(all.front());
            x = ReadOnlyView(owner->X(), owner);
        }
        // Spectra are moved into their SpectrumObjects, leaving loaded.spectra moved-from.
        for (Common::Spectrum& spectrum : loaded.spectra) {
            spectra.append(py::cast(SpectrumObject(std::move(spectrum))));
        }
    }
    return {std::move(path), std::move(spectra), std::move(loaded.texts.memo),
            std::move(loaded.texts.logText), std::move(x)};
}

FileObject Read(const py::object& pathArgument) {
    std::string path = PathText(pathArgument);
    return Guarded(path, [&] {
        bool stop = false;
        // LoadFile passes stop's address to LoadAll, and RunInterruptible sets stop on a signal.
        LoadedFile loaded = RunInterruptible([&path, &stop] { return LoadFile(path, &stop); }, stop);
        // Runs on the calling thread with the GIL held, because it creates Python objects.
        return MakeFileObject(std::move(path), std::move(loaded));
    });
}

SpectrumObject Load(const py::object& pathArgument) {
    const std::string path = PathText(pathArgument);
    return Guarded(path, [&] {
        Common::Spectrum spectrum;
        {
            // Unlike read, this call has no stop flag, so Ctrl-C cannot cut it short.
            const py::gil_scoped_release release;
            spectrum = Tavrin::Kyt::QuilletSpc::QuilletSpcImpl().Load(FromUtf8(path));
        }
        return SpectrumObject(std::move(spectrum));
    });
}

} // namespace

FileObject::FileObject(std::string path, py::list spectra, std::string memo, std::string logText,
                       py::object x)
    : m_path(std::move(path)), m_spectra(std::move(spectra)), m_memo(std::move(memo)),
      m_logText(std::move(logText)), m_x(std::move(x)) {}

// File's len, iteration and indexing all forward to its spectra list.
void BindFile(py::module_& module) {
    py::class_<FileObject>(module, "File", R"(Every sub-file of an SPC file, as read() gives it.

len(file) is the number of spectra; iterating or indexing gives them in file
order.)")
        .def_property_readonly("path", &FileObject::Path, "The path that was read.")
        .def_property_readonly("spectra", &FileObject::Spectra, "The sub-files as a list of Spectrum.")
        .def_property_readonly("memo", &FileObject::Memo, "The file's comment (memo).")
        .def_property_readonly("log_text", &FileObject::LogText, "The file's log text; empty without one.")
        .def_property_readonly("x", &FileObject::X,
                               "The one X axis that every sub-file shares, as a read-only view; None when "
                               "the sub-files have X values of their own.")
        .def("__len__", [](const FileObject& file) { return file.Spectra().size(); })
        .def("__iter__", [](const FileObject& file) { return file.Spectra().attr("__iter__")(); })
        .def("__getitem__",
             [](const FileObject& file, const py::object& index) { return file.Spectra()[index]; })
        .def("__repr__", [](const FileObject& file) {
            // For example: <quilletspc.File a.spc, 3 spectra>.
            return "<quilletspc.File " + file.Path() + ", " + std::to_string(file.Spectra().size()) +
                   " spectra>";
        });

    module.def("read", &Read, py::arg("path"), R"(Reads every sub-file of an SPC file.

The module's LoadAll reads the file where it takes it, with every descriptor
of the log; files of other kinds (integer Y values, the old format, other
experiment types and units, W planes) are read by the reader of every SPC
variant, as spctool load-all does. The GIL is released while the file
is read; Ctrl-C stops a long read and raises KeyboardInterrupt.

Raises quilletspc.Error when the file cannot be read.)");
    module.def("load", &Load, py::arg("path"), R"(Reads the spectrum of a file that the module saved.

The spectrum comes from the file's binary log, with every descriptor, as
spctool load prints it. A file without a binary log raises quilletspc.Error.)");
}

} // namespace QuilletPython
