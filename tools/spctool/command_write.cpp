// spctool write: spectra from JSON or CSV as a new SPC file, the first spectrum as the file and any
// further ones (more Y columns or blocks of a CSV file) as its further sub-files.
#include "commands.h"
#include "evenspacing.h"
#include "fileaccess.h"
#include "spectrumtext.h"
#include "timestamptext.h"
#include "unitnames.h"
#include "usererror.h"

#include "append/safeappend.h"
#include "binarylog.h"
#include "diagnostics/tavrinexception.h"
#include "platform/filetime.h"
#include "platform/unicode.h"
#include "save/singlefilewriter.h"
#include "savespectrumparametersspc.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Spctool {

namespace {

using namespace Tavrin::Kyt;
using Tavrin::Platform::FromUtf8;

// Defaults: format CommonX, and the current time for an empty timestamp. An unset xUnit or yUnit
// leaves the CSV header or the reader's default in force.
struct WriteOptions {
    int format = QuilletSpc::SpectrumFormatCommonX;
    bool uneven = false;
    std::string timestamp;
    std::string custom;
    std::optional<std::string> xUnit;
    std::optional<std::string> yUnit;
    std::string input;
    std::string output;
};

void Run(const WriteOptions& options) {
    // Only the units given as options are set; the rest are left for ReadSpectraFile to take from
    // the header or its defaults.
    CsvUnits units;
    if (options.xUnit) {
        units.x = XUnitOfOption("--x-unit", *options.xUnit);
    }
    if (options.yUnit) {
        units.y = YUnitOfOption("--y-unit", *options.yUnit);
    }
    // An input that cannot be read throws before the output is touched.
    const std::vector<Common::Spectrum> spectra = ReadSpectraFile(options.input, units);
    if (spectra.empty()) {
        throw UserError(options.input + ": holds no spectrum");
    }
    // Only the evenly spaced format needs even X values, and --uneven skips this check. Every
    // spectrum is checked, not only the first.
    if (options.format == QuilletSpc::SpectrumFormatEvenX && !options.uneven) {
        for (const Common::Spectrum& spectrum : spectra) {
            RequireEvenlySpaced(options.input, spectrum.X());
        }
    }
    // The output folder is checked only after the input has been read and checked.
    if (const auto problem = FolderProblem(options.output)) {
        throw UserError(options.output + ": " + *problem);
    }
    // The time of saving is checked and written in the one form that the packed date is read from.
    const std::wstring timestamp =
        FormatTimestampText(options.timestamp.empty() ? Tavrin::Platform::GetLocalFileTime()
                                                      : ParseTimestampText(FromUtf8(options.timestamp)));
    // The int is always 0, 1 or 2, because --format is checked with IsMember.
    QuilletSpc::SaveSpectrumParametersSpc parameters;
    parameters.SpectrumFormat = static_cast<QuilletSpc::SpectrumFormat>(options.format);
    try {
        // The first spectrum creates the file, replacing any existing one. Any further spectra are
        // then appended with SafeAppend using the same parameters.
        QuilletSpc::SaveSingleFile(FromUtf8(options.output), spectra.front(), timestamp, &parameters,
                                   FromUtf8(options.custom));
        if (spectra.size() > 1) {
            QuilletSpc::SafeAppend(FromUtf8(options.output),
                                   std::vector<Common::Spectrum>(spectra.begin() + 1, spectra.end()),
                                   &parameters);
        }
    } catch (const Tavrin::CTavrinException& error) {
        // RefuseWithSystemCause may throw its own UserError for a system cause; when it returns,
        // the original exception is rethrown unchanged.
        RefuseWithSystemCause(options.output, error, "cannot be written");
        throw;
    }
    std::cout << options.output << "\n";
    // Only the first spectrum is checked, since `spctool load` reads that one.
    if (!QuilletSpc::HasBinaryLog(spectra.front())) {
        std::cerr
            << "spctool: note: without acquisition parameters and properties the file has no binary log, "
               "so `spctool load` cannot read it back\n";
    }
}

} // namespace

void AddWriteCommand(CLI::App& app) {
    auto options = std::make_shared<WriteOptions>();
    auto* command = app.add_subcommand(
        "write", "Write spectra (JSON or CSV) as a new SPC file: the first as the file, further Y columns "
                 "or CSV blocks as further sub-files");
    // IsMember refuses any other value while parsing, and capture_default_str shows the default of
    // 0 in the help.
    command->add_option("--format", options->format, "0: evenly spaced X, 1 or 2: explicit X array")
        ->check(CLI::IsMember({0, 1, 2}))
        ->capture_default_str();
    command->add_flag("--uneven", options->uneven, c_unevenHelp);
    command->add_option("--timestamp", options->timestamp,
                        "Time of saving, local time as 2024-03-05_14-07-00-000 (default: now)");
    command->add_option("--custom", options->custom, "Custom information, the last line of the log text");
    command->add_option("--x-unit", options->xUnit,
                        "X unit of CSV input (default: the header's, else pixel): " + XUnitNames());
    command->add_option("--y-unit", options->yUnit,
                        "Y unit of CSV input (default: the header's, else counts): " + YUnitNames());
    command
        ->add_option("INPUT", options->input,
                     "Spectra as JSON or CSV (x,y1,y2...; comma, semicolon with decimal comma, tab or "
                     "blanks; an optional header line)")
        ->required();
    command->add_option("OUTPUT", options->output, "SPC file to write; an existing file is replaced")
        ->required();
    command->callback([options] { Run(*options); });
}

} // namespace Spctool
