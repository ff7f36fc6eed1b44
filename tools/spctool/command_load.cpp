// spctool load: the one spectrum of a file that the plug-in wrote, from its binary log.
#include "commands.h"
#include "spectrumtext.h"

#include "platform/unicode.h"
#include "quilletspcimpl.h"

#include <iostream>
#include <memory>
#include <string>

namespace Spctool {

namespace {

struct LoadOptions {
    bool csv = false;
    std::string file;
};

void Run(const LoadOptions& options) {
    Tavrin::Kyt::QuilletSpc::QuilletSpcImpl io;
    const auto spectrum = io.Load(Tavrin::Platform::FromUtf8(options.file));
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
