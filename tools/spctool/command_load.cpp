// spctool load: the one spectrum of a file that the plug-in wrote, from its binary log.
#include "commands.h"
#include "spectrumtext.h"

#include "diagnostics/tavrinexception.h"
#include "platform/unicode.h"
#include "quilletspcimpl.h"

#include <iostream>
#include <memory>
#include <string>
#include <string_view>

namespace Spctool {

namespace {

struct LoadOptions {
    bool csv = false;
    std::string file;
};

// 42006: the file has no binary log.
constexpr std::wstring_view c_noBinaryLog = L"DaxErrorCode 42006:";

Tavrin::Kyt::Common::Spectrum LoadOne(const std::string& file) {
    try {
        return Tavrin::Kyt::QuilletSpc::QuilletSpcImpl().Load(Tavrin::Platform::FromUtf8(file));
    } catch (const Tavrin::CTavrinException& error) {
        if (!error.GetFullMessage().starts_with(c_noBinaryLog)) {
            throw;
        }
        // Files of other programs have none: they are read from their SPC data.
        throw Tavrin::CTavrinException(error.GetFullMessage() +
                                       L"\nIts sub-files can be read with: spctool load-all FILE");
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
