// spctool plot: the spectra of SPC files as lines on one chart, written as PNG, SVG or PDF.
#include "commands.h"
#include "fileaccess.h"
#include "plotsource.h"
#include "usererror.h"

#include "diagnostics/tavrinexception.h"
#include "platform/filereplace.h"
#include "platform/unicode.h"
#include "plot/chart.h"
#include "plot/imagefile.h"
#include "plot/subselection.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Spctool {

namespace {

using Tavrin::CTavrinException;
using Tavrin::Platform::FromUtf8;

// The largest picture: its cost in memory and time grows with its area.
constexpr std::int64_t c_largestArea = 16'000'000;

// CLI11 writes these fields while it parses the arguments. The defaults of 800 x 500 come to
// 400,000 pixels, far below c_largestArea. Leaving sub, xlim or ylim unset means every sub-file
// and the data's own range.
struct PlotOptions {
    std::vector<std::string> files;
    std::string output;
    bool waterfall = false;
    std::optional<std::string> sub;
    int width = 800;
    int height = 500;
    std::string title;
    std::optional<std::string> xlim;
    std::optional<std::string> ylim;
    bool logY = false;
    bool strict = false;
};

// name is the file's name with " [index]" added, and serves as the legend label and in error
// messages. curve is the one that the source's Curves() gave for that sub-file.
struct PlottedSpectrum {
    std::string name;
    PlotCurve curve;
    // Of the sub-file in its file.
    std::size_t index = 0;
};

// The sources are read whole before any curve views them, so that none moves under a view.
std::vector<PlotSource> ReadSources(const PlotOptions& options) {
    // Files are read in the order given, so sources[f] belongs to options.files[f]; Selected
    // relies on this. A file that fails to read throws out of here, and nothing is plotted.
    std::vector<PlotSource> sources;
    for (const std::string& file : options.files) {
        sources.push_back(ReadPlotSpectra(file, options.strict));
    }
    return sources;
}

// One --sub selection applies to every file alike. The whole plot is refused if the largest index
// it names is not below some file's sub-file count. For example, --sub 0,3-5 on a file of 4
// sub-files has Largest() 5 >= 4, which gives "has 4 sub-files; --sub names sub-file 5."
std::vector<PlottedSpectrum> Selected(const std::vector<PlotSource>& sources, const PlotOptions& options,
                                      const std::optional<Plot::SubfileSelection>& selection) {
    std::vector<PlottedSpectrum> picked;
    for (std::size_t f = 0; f < sources.size(); ++f) {
        const std::string& file = options.files[f];
        const std::vector<PlotCurve> curves = sources[f].Curves();
        if (selection && selection->Largest() >= curves.size()) {
            CTavrinException(FromUtf8(file) + L" has " + std::to_wstring(curves.size()) +
                             L" sub-files; --sub names sub-file " + std::to_wstring(selection->Largest()) +
                             L".")
                .Throw();
        }
        // Only the file name is used, not its folder, so files of the same name from two folders
        // get equal labels.
        const std::string name = std::filesystem::path(file).filename().string();
        for (std::size_t i = 0; i < curves.size(); ++i) {
            if (!selection || selection->Contains(i)) {
                picked.push_back({name + " [" + std::to_string(i) + "]", curves[i], i});
            }
        }
    }
    return picked;
}

// One end of --xlim or --ylim: empty, or a finite number.
std::optional<double> LimitEnd(const std::string& option, const std::string& text, std::string_view end) {
    // An empty end means that end was left out: ":2000" gives no LOW and a HIGH of 2000.
    if (end.empty()) {
        return std::nullopt;
    }
    double value = 0;
    // from_chars must use up the whole piece, so "12abc" stops at 'a' and is refused. It takes no
    // leading '+' or blank. "inf" and "nan" parse but then fail isfinite.
    const auto [last, error] = std::from_chars(end.data(), end.data() + end.size(), value);
    if (error != std::errc{} || last != end.data() + end.size() || !std::isfinite(value)) {
        throw UserError(option + " " + text + ": " + std::string(end) + " is not a number; give LOW:HIGH", {},
                        c_usageExitCode);
    }
    return value;
}

// LOW:HIGH in either order; either end may be left out for the data's own.
Plot::AxisLimits ParseLimits(const std::string& option, const std::optional<std::string>& text, bool log) {
    // Without the option, the limits stay default-constructed.
    if (!text) {
        return {};
    }
    // Only the first colon splits the text. In "1:2:3" the HIGH piece "2:3" is not used up by
    // from_chars, so it is refused.
    const auto colon = text->find(':');
    if (colon == std::string::npos) {
        throw UserError(option + " " + *text + ": give LOW:HIGH, such as 1000:2000", {}, c_usageExitCode);
    }
    auto low = LimitEnd(option, *text, std::string_view(*text).substr(0, colon));
    auto high = LimitEnd(option, *text, std::string_view(*text).substr(colon + 1));
    // Equal ends, as in "5:5", are refused only when both ends are given.
    if (low && high && *low == *high) {
        throw UserError(option + " " + *text + ": the two ends are one value", {}, c_usageExitCode);
    }
    // "2000:1000" becomes LOW 1000 and HIGH 2000, so the check below sees the ends in order.
    if (low && high && *low > *high) {
        std::swap(low, high);
    }
    // Each end is checked only if it was given. With --log-y, both "--ylim :0" and "--ylim 0:" are
    // refused.
    if (log && ((low && *low <= 0) || (high && *high <= 0))) {
        throw UserError(option + " " + *text + ": a logarithmic axis holds values above zero only", {},
                        c_usageExitCode);
    }
    return {low, high};
}

// More lines than a legend tells apart are coloured by their Z on a colour bar when they share its unit
// and it varies, else the sub-files of one file by their order; lines of several files that no Z orders
// keep the palette.
void ColourByZ(Plot::Chart& chart, const std::vector<PlottedSpectrum>& spectra, bool oneFile) {
    // At or below c_legendLines the lines keep the palette and the legend.
    if (spectra.size() <= Plot::c_legendLines) {
        return;
    }
    const auto& first = spectra.front().curve;
    // A single line with a different Z label or a non-finite z turns off Z colouring for every
    // line.
    const bool oneUnit = std::all_of(spectra.begin(), spectra.end(), [&](const PlottedSpectrum& plotted) {
        return plotted.curve.zLabel == first.zLabel && std::isfinite(plotted.curve.z);
    });
    const bool varies = std::any_of(spectra.begin(), spectra.end(), [&](const PlottedSpectrum& plotted) {
        return plotted.curve.z != first.z;
    });
    // chart.lines[i] matches spectra[i] only because ChartOf pushes one line per spectrum, in
    // order, before it calls this function.
    if (oneUnit && varies) {
        chart.zLabel = first.zLabel;
        for (std::size_t i = 0; i < spectra.size(); ++i) {
            chart.lines[i].z = spectra[i].curve.z;
        }
    } else if (oneFile) {
        chart.zLabel = "Sub-file";
        for (std::size_t i = 0; i < spectra.size(); ++i) {
            chart.lines[i].z = static_cast<double>(spectra[i].index);
        }
    }
}

// Only the points that both x and y have are checked; a longer x or y contributes nothing beyond
// the shorter one.
bool HasFinitePoint(const PlotCurve& curve) {
    for (std::size_t i = 0; i < std::min(curve.x.size(), curve.y.size()); ++i) {
        if (std::isfinite(curve.x[i]) && std::isfinite(curve.y[i])) {
            return true;
        }
    }
    return false;
}

// One chart has one X axis: the spectra must agree on its unit. Y units that differ are all named.
Plot::Chart ChartOf(const std::vector<PlottedSpectrum>& spectra, const PlotOptions& options) {
    // spectra must be non-empty, because front() fixes the X axis; Run refuses an empty list
    // before it gets here.
    Plot::Chart chart;
    chart.xAxis = spectra.front().curve.xAxis;
    for (const PlottedSpectrum& plotted : spectra) {
        const Plot::XAxisUnit& xAxis = plotted.curve.xAxis;
        // Only the label is compared, so two units with the same label count as one.
        if (xAxis.label != chart.xAxis.label) {
            CTavrinException(FromUtf8(plotted.name + " has its X values in another unit (" + xAxis.label +
                                      ") than " + spectra.front().name + " (" + chart.xAxis.label +
                                      "); one chart has one X axis."))
                .Throw();
        }
        const std::string& yLabel = plotted.curve.yLabel;
        if (chart.yLabel.empty()) {
            chart.yLabel = yLabel;
        } else if (("/ " + chart.yLabel + " /").find("/ " + yLabel + " /") == std::string::npos) {
            chart.yLabel += " / " + yLabel;
        }
        chart.lines.push_back({plotted.name, plotted.curve.x, plotted.curve.y});
    }
    // oneFile depends on how many files were given, not on how many lines were picked from them.
    ColourByZ(chart, spectra, options.files.size() == 1);
    chart.title = options.title;
    chart.waterfall = options.waterfall;
    // Run has already parsed these limits, so they cannot throw here; this call only yields their
    // values.
    chart.xLimits = ParseLimits("--xlim", options.xlim, false);
    chart.yLimits = ParseLimits("--ylim", options.ylim, options.logY);
    chart.logY = options.logY;
    chart.width = options.width;
    chart.height = options.height;
    return chart;
}

void Run(const PlotOptions& options) {
    // The product is computed in 64 bits. 4000 x 4000 = 16,000,000 is allowed, and 5000 x 4000 =
    // 20,000,000 is refused. Each side alone is bounded by the Range checks.
    if (std::int64_t{options.width} * options.height > c_largestArea) {
        throw UserError("--width " + std::to_string(options.width) + " x --height " +
                            std::to_string(options.height) + " is more than the largest picture, " +
                            std::to_string(c_largestArea / 1000000) + " million pixels",
                        {}, c_usageExitCode);
    }
    if (const auto problem = FolderProblem(options.output)) {
        throw UserError(options.output + ": " + *problem);
    }
    // The format, the limits and the selection are known before anything is read, so that a wrong one
    // costs no load.
    const Plot::ImageFormat format = Plot::ImageFormatOf(options.output);
    // The results are dropped; ChartOf parses the limits again to use them.
    ParseLimits("--xlim", options.xlim, false);
    ParseLimits("--ylim", options.ylim, options.logY);
    const auto selection =
        options.sub ? std::optional(Plot::SubfileSelection::Parse(*options.sub)) : std::nullopt;
    const std::vector<PlotSource> sources = ReadSources(options);
    const std::vector<PlottedSpectrum> spectra = Selected(sources, options, selection);
    if (spectra.empty()) {
        CTavrinException(L"Nothing to plot: the files hold no sub-file.").Throw();
    }
    // Lines with no finite point are still drawn, as long as at least one line has such a point.
    if (std::none_of(spectra.begin(), spectra.end(),
                     [](const PlottedSpectrum& plotted) { return HasFinitePoint(plotted.curve); })) {
        CTavrinException(L"Nothing to plot: the sub-files picked hold no point with finite X and Y.").Throw();
    }
    // The picture replaces the output whole, or, when anything fails, is not written at all.
    Tavrin::Platform::ReplaceFileContent(FromUtf8(options.output),
                                         Plot::RenderChart(ChartOf(spectra, options), format));
    // The path goes to standard output only after the picture has been written.
    std::cout << options.output << "\n";
}

} // namespace

// options is shared with the callback so that it outlives this function; CLI11 fills it while
// parsing, before the callback runs Run.
void AddPlotCommand(CLI::App& app) {
    auto options = std::make_shared<PlotOptions>();
    auto* command = app.add_subcommand(
        "plot", "Draw the spectra of SPC files as lines on one chart, as a PNG, SVG or PDF picture");
    command->add_option("FILE", options->files, "SPC files; every sub-file of each is a line")->required();
    command->add_option("-o,--output", options->output, "The picture: OUT.png, OUT.svg or OUT.pdf")
        ->required();
    command->add_flag(
        "--waterfall", options->waterfall,
        "Raise each line above the one before, by the Y span of all over their number less one");
    command->add_option("--sub", options->sub,
                        "The sub-files of each file to draw, by index from 0: a list such as 0,3-5");
    // CLI::Range refuses a size outside 400 to 10000 while parsing. The area limit is checked
    // later, in Run.
    command->add_option("--width", options->width, "Width in pixels (points for SVG and PDF), 400 to 10000")
        ->capture_default_str()
        ->check(CLI::Range(400, 10000));
    command
        ->add_option("--height", options->height, "Height in pixels (points for SVG and PDF), 300 to 10000")
        ->capture_default_str()
        ->check(CLI::Range(300, 10000));
    command->add_option("--title", options->title, "A title above the chart");
    command->add_option(
        "--xlim", options->xlim,
        "The X axis's range LOW:HIGH in its unit (either end may be left out); the Y axis fits "
        "the points within it");
    command->add_option("--ylim", options->ylim, "The Y axis's range LOW:HIGH (either end may be left out)");
    command->add_flag("--log-y", options->logY,
                      "A logarithmic Y axis; values not above zero leave gaps, as NaN do everywhere");
    command->add_flag("--strict", options->strict,
                      "Read with the module's LoadAll alone; files of another SPC variant are refused");
    // c_largestArea / 1000000 is 16, so the footer tells of a 16 million pixel limit.
    command->footer("Files of more than " + std::to_string(Plot::c_legendLines) +
                    " sub-files are coloured by their Z value (time, position ...) with a colour bar; mass "
                    "spectra are drawn as sticks; wavenumbers, Raman shifts and ppm run from high to low. A "
                    "picture holds at most " +
                    std::to_string(c_largestArea / 1000000) +
                    " million pixels (width x height), so that drawing it takes at most a few hundred MB "
                    "and seconds.");
    command->callback([options] { Run(*options); });
}

} // namespace Spctool
