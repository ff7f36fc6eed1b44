// spctool append: spectra from JSON or CSV as further sub-files of an SPC file.
#include "commands.h"
#include "spectrumtext.h"

#include "platform/unicode.h"
#include "safeappend.h"
#include "savespectrumparametersspc.h"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace Spctool {

namespace {

using namespace Tavrin::Kyt;
using Tavrin::Platform::FromUtf8;

struct AppendOptions {
    int format = QuilletSpc::SpectrumFormatCommonX;
    bool safe = false;
    std::string xUnit = "Pixel";
    std::string yUnit = "Counts";
    std::vector<std::string> inputs;
    std::string target;
};

void Run(const AppendOptions& options) {
    // Every input is read before the target is touched.
    std::vector<Common::Spectrum> spectra;
    for (const std::string& input : options.inputs) {
        spectra.push_back(ReadSpectrumFile(input, XUnitOfOption("--x-unit", options.xUnit),
                                           YUnitOfOption("--y-unit", options.yUnit)));
    }
    QuilletSpc::SaveSpectrumParametersSpc parameters;
    parameters.SpectrumFormat = static_cast<QuilletSpc::SpectrumFormat>(options.format);
    parameters.SafeAppendMode = options.safe;
    QuilletSpc::SafeAppend(FromUtf8(options.target), spectra, &parameters);
    std::cout << options.target << "\n";
}

} // namespace

void AddAppendCommand(CLI::App& app) {
    auto options = std::make_shared<AppendOptions>();
    auto* command =
        app.add_subcommand("append", "Append spectra (JSON or CSV) as further sub-files of an SPC file");
    command
        ->add_option("--format", options->format,
                     "0: evenly spaced common X, 1: an X array with every spectrum, 2: one common X array")
        ->check(CLI::IsMember({0, 1, 2}))
        ->capture_default_str();
    command->add_flag("--safe", options->safe,
                      "Append to a copy that replaces the file only when every spectrum is in; without it a "
                      "failure keeps the spectra appended before it");
    command->add_option("--x-unit", options->xUnit, "X unit of CSV input")->capture_default_str();
    command->add_option("--y-unit", options->yUnit, "Y unit of CSV input")->capture_default_str();
    command->add_option("INPUT", options->inputs, "Spectra as JSON or CSV (x,y per line), appended in order")
        ->required();
    command->add_option("TARGET", options->target, "The SPC file to append to")->required();
    // The last positional is the target, however many inputs come before it.
    command->positionals_at_end();
    command->callback([options] { Run(*options); });
}

} // namespace Spctool
