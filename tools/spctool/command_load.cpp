// spctool load: the one spectrum of a file that the plug-in wrote, from its binary log.
#include "commands.h"
#include "fileaccess.h"
#include "spcfilekind.h"
#include "spectrumsources.h"
#include "spectrumtext.h"
#include "usererror.h"

#include "diagnostics/tavrinexception.h"
#include "platform/unicode.h"
#include "quilletspcimpl.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace Spctool {

namespace {

struct LoadOptions {
    bool csv = false;
    std::string file;
};

// The file that Load opens: a name without extension gets ".spc".
std::string LoadedPath(const std::string& file) {
    return std::filesystem::path(file).extension().empty() ? file + ".spc" : file;
}

// Files of other programs have no binary log: they are read from their SPC data by load-all.
[[noreturn]] void RaiseNotLoaded(const std::string& path, const Tavrin::CTavrinException& error) {
    RefuseWithSystemCause(path, error);
    const std::string readBy = "; its sub-files are read with: spctool load-all " + path;
    RefuseUnlessOwnKind(path, SpcFileKindOf(path), "which load does not read" + readBy, error);
    if (!HasBinaryLog(path)) {
        throw UserError(path + ": has no binary log, which only files that this module writes hold" + readBy,
                        FullError(error));
    }
    throw UserError(PlainMessage(error), FullError(error));
}

Tavrin::Kyt::Common::Spectrum LoadOne(const std::string& file) {
    const std::string path = LoadedPath(file);
    RequireReadable(path);
    try {
        return Tavrin::Kyt::QuilletSpc::QuilletSpcImpl().Load(Tavrin::Platform::FromUtf8(file));
    } catch (const Tavrin::CTavrinException& error) {
        RaiseNotLoaded(path, error);
    }
}

void Run(const LoadOptions& options) {
    const auto spectrum = LoadOne(options.file);
    if (options.csv) {
        WriteSpectrumCsv(std::cout, spectrum);
    } else {
        std::cout << FormatSpectrumJson(SpectrumToJson(spectrum));
    }
}

} // namespace

void AddLoadCommand(CLI::App& app) {
    auto options = std::make_shared<LoadOptions>();
    auto* command = app.add_subcommand("load", "Print the spectrum of an SPC file that the plug-in wrote");
    command->add_flag("--csv", options->csv, "Print two columns x,y instead of JSON");
    command->add_option("FILE", options->file, "SPC file; a name without extension gets .spc")->required();
    command->callback([options] { Run(*options); });
}

} // namespace Spctool
