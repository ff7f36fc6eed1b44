// Where `spctool plot` reads its spectra: the one road from a file to the lines of a chart.
#pragma once

#include "plot/axisunits.h"
#include "spectrumsources.h"

#include <span>
#include <string>
#include <vector>

namespace Spctool {

// One sub-file as a chart draws it: views into the PlotSource that holds it.
struct PlotCurve {
    std::span<const double> x;
    std::span<const double> y;
    Plot::XAxisUnit xAxis;
    std::string yLabel;
    // Its Z value (a time, a position ...) in the unit that zLabel names.
    double z = 0;
    std::string zLabel;
};

// The spectra of one file, alive as long as the chart that draws them.
struct PlotSource {
    ToolSpectra spectra;

    // Every sub-file, in the file's order.
    std::vector<PlotCurve> Curves() const;
};

// LoadAll reads the file; a file that it refuses for its kind is read by the reader of every SPC variant,
// with a note on standard error, unless strict. A file that cannot be read raises UserError.
PlotSource ReadPlotSpectra(const std::string& fileName, bool strict);

} // namespace Spctool
