// spctool write: one spectrum from JSON or CSV as a new SPC file.
#include "commands.h"
#include "spectrumtext.h"
#include "timestamptext.h"

#include "platform/filetime.h"
#include "platform/unicode.h"
#include "savespectrumparametersspc.h"
#include "singlefilewriter.h"

#include <iostream>
#include <memory>
#include <string>

namespace Spctool {

namespace {

using namespace Tavrin::Kyt;
using Tavrin::Platform::FromUtf8;

struct WriteOptions {
    int format = QuilletSpc::SpectrumFormatCommonX;
    std::string timestamp;
    std::string custom;
    std::string xUnit = "Pixel";
    std::string yUnit = "Counts";
    std::string input;
    std::string output;
};

void Run(const WriteOptions& options) {
    const Common::Spectrum spectrum = ReadSpectrumFile(
        options.input, XUnitOfOption("--x-unit", options.xUnit), YUnitOfOption("--y-unit", options.yUnit));
    // The time of saving is checked and written in the one form that the packed date is read from.
    const std::wstring timestamp =
        FormatTimestampText(options.timestamp.empty() ? Tavrin::Platform::GetLocalFileTime()
                                                      : ParseTimestampText(FromUtf8(options.timestamp)));
    QuilletSpc::SaveSpectrumParametersSpc parameters;
    parameters.SpectrumFormat = static_cast<QuilletSpc::SpectrumFormat>(options.format);
    QuilletSpc::SaveSingleFile(FromUtf8(options.output), spectrum, timestamp, &parameters,
                               FromUtf8(options.custom));
    std::cout << options.output << "\n";
    if (spectrum.AcquisitionParameters() == nullptr || spectrum.SpectrometerProperties() == nullptr) {
        std::cerr
            << "spctool: note: without acquisition parameters and properties the file has no binary log, "
               "so `spctool load` cannot read it back\n";
    }
}

} // namespace

void AddWriteCommand(CLI::App& app) {
    auto options = std::make_shared<WriteOptions>();
    auto* command = app.add_subcommand("write", "Write one spectrum (JSON or CSV) as a new SPC file");
    command->add_option("--format", options->format, "0: evenly spaced X, 1 or 2: explicit X array")
        ->check(CLI::IsMember({0, 1, 2}))
        ->capture_default_str();
    command->add_option("--timestamp", options->timestamp,
                        "Time of saving, local time as 2024-03-05_14-07-00-000 (default: now)");
    command->add_option("--custom", options->custom, "Custom information, the last line of the log text");
    command->add_option("--x-unit", options->xUnit, "X unit of CSV input")->capture_default_str();
    command->add_option("--y-unit", options->yUnit, "Y unit of CSV input")->capture_default_str();
    command->add_option("INPUT", options->input, "Spectrum as JSON or CSV (x,y per line)")->required();
    command->add_option("OUTPUT", options->output, "SPC file to write; an existing file is replaced")
        ->required();
    command->callback([options] { Run(*options); });
}

} // namespace Spctool
