// spctool plot: the spectra of SPC files as lines on one chart, written as PNG, SVG or PDF.
#include "commands.h"
#include "fileaccess.h"
#include "hugepages.h"
#include "plotsource.h"
#include "usererror.h"

#include "diagnostics/tavrinexception.h"
#include "platform/filereplace.h"
#include "platform/unicode.h"
#include "plot/chart.h"
#include "plot/imagefile.h"
#include "plot/subselection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Spctool {

namespace {

using Tavrin::CTavrinException;
using Tavrin::Platform::FromUtf8;

// The largest picture: its cost in memory and time grows with its area.
constexpr std::int64_t c_largestArea = 16'000'000;

struct PlotOptions {
    std::vector<std::string> files;
    std::string output;
    bool waterfall = false;
    std::optional<std::string> sub;
    int width = 800;
    int height = 500;
    std::string title;
    bool strict = false;
};

struct PlottedSpectrum {
    std::string name;
    PlotCurve curve;
};

// The sources are read whole before any curve views them, so that none moves under a view.
std::vector<PlotSource> ReadSources(const PlotOptions& options) {
    std::vector<PlotSource> sources;
    for (const std::string& file : options.files) {
        sources.push_back(ReadPlotSpectra(file, options.strict));
    }
    return sources;
}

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
        const std::string name = std::filesystem::path(file).filename().string();
        for (std::size_t i = 0; i < curves.size(); ++i) {
            if (!selection || selection->Contains(i)) {
                picked.push_back({name + " [" + std::to_string(i) + "]", curves[i]});
            }
        }
    }
    return picked;
}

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
    Plot::Chart chart;
    chart.xAxis = spectra.front().curve.xAxis;
    for (const PlottedSpectrum& plotted : spectra) {
        const Plot::XAxisUnit& xAxis = plotted.curve.xAxis;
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
    chart.title = options.title;
    chart.waterfall = options.waterfall;
    chart.width = options.width;
    chart.height = options.height;
    return chart;
}

void Run(const PlotOptions& options) {
    if (std::int64_t{options.width} * options.height > c_largestArea) {
        throw UserError("--width " + std::to_string(options.width) + " x --height " +
                            std::to_string(options.height) + " is more than the largest picture, " +
                            std::to_string(c_largestArea / 1000000) + " million pixels",
                        {}, c_usageExitCode);
    }
    if (const auto problem = FolderProblem(options.output)) {
        throw UserError(options.output + ": " + *problem);
    }
    // The format and the selection are known before anything is read, so that a wrong one costs no load.
    const Plot::ImageFormat format = Plot::ImageFormatOf(options.output);
    const auto selection =
        options.sub ? std::optional(Plot::SubfileSelection::Parse(*options.sub)) : std::nullopt;
    RestartWithHugePagesForLoad(options.files);
    const std::vector<PlotSource> sources = ReadSources(options);
    const std::vector<PlottedSpectrum> spectra = Selected(sources, options, selection);
    if (spectra.empty()) {
        CTavrinException(L"Nothing to plot: the files hold no sub-file.").Throw();
    }
    if (std::none_of(spectra.begin(), spectra.end(),
                     [](const PlottedSpectrum& plotted) { return HasFinitePoint(plotted.curve); })) {
        CTavrinException(L"Nothing to plot: the sub-files picked hold no point with finite X and Y.").Throw();
    }
    // The picture replaces the output whole, or, when anything fails, is not written at all.
    Tavrin::Platform::ReplaceFileContent(FromUtf8(options.output),
                                         Plot::RenderChart(ChartOf(spectra, options), format));
    std::cout << options.output << "\n";
}

} // namespace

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
    command->add_option("--width", options->width, "Width in pixels (points for SVG and PDF), 400 to 10000")
        ->capture_default_str()
        ->check(CLI::Range(400, 10000));
    command
        ->add_option("--height", options->height, "Height in pixels (points for SVG and PDF), 300 to 10000")
        ->capture_default_str()
        ->check(CLI::Range(300, 10000));
    command->add_option("--title", options->title, "A title above the chart");
    command->add_flag("--strict", options->strict,
                      "Read with the module's LoadAll alone; files of another SPC variant are refused");
    command->footer("A picture holds at most " + std::to_string(c_largestArea / 1000000) +
                    " million pixels (width x height), so that drawing it takes at most a few hundred MB "
                    "and seconds.");
    command->callback([options] { Run(*options); });
}

} // namespace Spctool
