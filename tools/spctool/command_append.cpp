// spctool append: spectra from JSON or CSV as further sub-files of an SPC file.
#include "commands.h"
#include "evenspacing.h"
#include "fileaccess.h"
#include "spcfilekind.h"
#include "spectrumtext.h"
#include "unitnames.h"
#include "usererror.h"

#include "append/safeappend.h"
#include "diagnostics/tavrinexception.h"
#include "platform/unicode.h"
#include "savespectrumparametersspc.h"
#include "stringhelper.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Spctool {

namespace {

using namespace Tavrin::Kyt;
using Tavrin::Platform::FromUtf8;
using Tavrin::Platform::ToUtf8;

// Filled by CLI11 in AddAppendCommand and read only by Run once parsing is done.
struct AppendOptions {
    int format = QuilletSpc::SpectrumFormatCommonX;
    bool safe = false;
    bool uneven = false;
    // Left unset, the CSV header's unit or else the target's unit applies.
    std::optional<std::string> xUnit;
    std::optional<std::string> yUnit;
    std::vector<std::string> inputs;
    std::string target;
};

// Everything that can refuse the command happens before SafeAppend, which is the only step that
// writes to the target.
void Run(const AppendOptions& options) {
    RequireReadable(options.target);
    // CSV without units takes those of the target, so that its sub-files agree.
    const auto target = OwnSpcFileOf(options.target);
    CsvUnits units;
    // When OwnSpcFileOf yields nothing, there are no default units and the unit and length checks
    // below are skipped.
    if (target) {
        units.xDefault = target->x;
        units.yDefault = target->y;
    }
    if (options.xUnit) {
        units.x = XUnitOfOption("--x-unit", *options.xUnit);
    }
    if (options.yUnit) {
        units.y = YUnitOfOption("--y-unit", *options.yUnit);
    }
    // Every input is read and checked before the target is touched.
    std::vector<Common::Spectrum> spectra;
    for (const std::string& input : options.inputs) {
        for (Common::Spectrum& spectrum : ReadSpectraFile(input, units)) {
            // Units must match exactly; a spectrum in another unit is refused, not converted.
            if (target && spectrum.XUnit() != target->x) {
                throw UserError(input + ": its X unit (" + ToUtf8(Common::ToString(spectrum.XUnit())) +
                                ") is not that of " + options.target + " (" +
                                ToUtf8(Common::ToString(target->x)) +
                                "); the sub-files of one file share their X unit");
            }
            if (target && spectrum.YUnit() != target->y) {
                throw UserError(input + ": its Y unit (" + ToUtf8(YUnitName(spectrum.YUnit())) +
                                ") is not that of " + options.target + " (" + ToUtf8(YUnitName(target->y)) +
                                "); the sub-files of one file share their Y unit");
            }
            // The length check applies only when the target shares one X axis and the new
            // sub-files do not carry their own. For example, a target sharing 1024 points refuses
            // a 512-point input unless --format 1 is given.
            if (options.format != QuilletSpc::SpectrumFormatOwnX && target && target->sharedPoints &&
                spectrum.Y().size() != *target->sharedPoints) {
                throw UserError(input + ": holds " + std::to_string(spectrum.Y().size()) +
                                " points, but the sub-files of " + options.target + " share one X axis of " +
                                std::to_string(*target->sharedPoints) +
                                " points; a file written with --format 1 takes spectra of any length");
            }
            // Even spacing is required only for format 0, and --uneven lifts that requirement.
            if (options.format == QuilletSpc::SpectrumFormatEvenX && !options.uneven) {
                RequireEvenlySpaced(input, spectrum.X());
            }
            spectra.push_back(std::move(spectrum));
        }
    }
    QuilletSpc::SaveSpectrumParametersSpc parameters;
    parameters.SpectrumFormat = static_cast<QuilletSpc::SpectrumFormat>(options.format);
    parameters.SafeAppendMode = options.safe;
    try {
        // All collected spectra go in one call, in input order and in each file's own order.
        QuilletSpc::SafeAppend(FromUtf8(options.target), spectra, &parameters);
    } catch (const Tavrin::CTavrinException& error) {
        // RefuseWithSystemCause gets the first chance to report the failure against the target's
        // name; if it returns, the original exception propagates unchanged.
        RefuseWithSystemCause(options.target, error);
        throw;
    }
    // The target's path is printed only after a successful append.
    std::cout << options.target << "\n";
}

} // namespace

void AddAppendCommand(CLI::App& app) {
    // Held through a shared pointer so that the callback's copy keeps the options alive after this
    // function returns, because CLI11 writes into them while parsing.
    auto options = std::make_shared<AppendOptions>();
    auto* command =
        app.add_subcommand("append", "Append spectra (JSON or CSV) as further sub-files of an SPC file");
    command
        ->add_option("--format", options->format,
                     "0: evenly spaced common X, 1: an X array with every spectrum, 2: one common X array")
        ->check(CLI::IsMember({0, 1, 2}))
        ->capture_default_str();
    command->add_flag("--uneven", options->uneven, c_unevenHelp);
    command->add_flag("--safe", options->safe,
                      "Append to a copy that replaces the file only when every spectrum is in; without it a "
                      "failure keeps the spectra appended before it");
    command->add_option("--x-unit", options->xUnit,
                        "X unit of CSV input (default: the header's, else the target's): " + XUnitNames());
    command->add_option("--y-unit", options->yUnit,
                        "Y unit of CSV input (default: the header's, else the target's): " + YUnitNames());
    command->add_option("INPUT", options->inputs, "Spectra as JSON or CSV, appended in order")->required();
    command->add_option("TARGET", options->target, "The SPC file to append to")->required();
    // The last positional is the target, however many inputs come before it.
    command->positionals_at_end();
    // Runs after parsing, when every option field has been set.
    command->callback([options] { Run(*options); });
}

} // namespace Spctool
