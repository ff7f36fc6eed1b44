// A chart of spectra drawn with cairo: the lines inside a framed plot area, round ticks with labels on
// both axes, the axis titles, an optional title above and, beside, a legend or a colour bar.
//
// Geometry, in device units (pixels for PNG, points for SVG and PDF) of an image of width W and height H:
// the plot area's left edge is at 90; its right edge at W - 24, less the column beside it: a legend's
// (charts of 2 to 12 lines without a colour scale) is 42 plus the width of its widest name in 11-unit
// sans-serif, at most 210; a colour bar's is 110. Its top edge is at 16, or at 46 with a title; its bottom
// edge at H - 56. The X axis spans the lines' X values exactly, or the X limits, left to right or, for
// wavenumbers, Raman shifts and ppm, right to left. The Y axis spans the Y values (after the waterfall
// offsets) of the points within the X axis, widened by 5 % of that span at either end, or the Y limits;
// a logarithmic Y axis does the same with the logarithms of the values above zero. Each axis has at least
// four ticks, marks 5 long outside the plot area; X labels are centred under them, their baseline 18 below
// the plot area, in 11-unit sans-serif. Lines are 1.5 wide, legend samples 3; values that are not finite
// (or not above zero on a logarithmic axis) leave gaps; discrete X (masses) stands sticks from zero.
// Charts without a legend draw their lines without smoothing; on an image of pixels they are set in its
// pixels directly (plot/rasterlines.h). The colour bar is 14 wide, 16 right of the plot area, as high as
// it, the lowest Z at its bottom.
#pragma once

#include "plot/axisunits.h"

#include <cairo.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Spctool::Plot {

struct PlotArea {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

struct ChartLine {
    std::string name;
    std::span<const double> x;
    std::span<const double> y;
    // Its colour on the scale of a chart with zLabel.
    double z = 0;
};

// An axis's range as given; an end not given is the data's.
struct AxisLimits {
    std::optional<double> low;
    std::optional<double> high;
};

struct Chart {
    std::vector<ChartLine> lines;
    XAxisUnit xAxis;
    std::string yLabel;
    std::string title;
    // Each line i is raised by i times the Y span of all lines divided by the number of lines less one.
    bool waterfall = false;
    // In the X axis's unit (nanometres for metres); low < high when both are given.
    AxisLimits xLimits;
    // Above zero on a logarithmic axis; low < high when both are given.
    AxisLimits yLimits;
    bool logY = false;
    // Not empty: the lines are coloured by their z on a scale from the lowest to the highest, shown by a
    // colour bar with this title, instead of the palette and the legend.
    std::string zLabel;
    int width = 800;
    int height = 500;
};

// Charts of up to this many lines have a legend.
inline constexpr std::size_t c_legendLines = 12;

// The plot area of the chart drawn on the cairo context (whose fonts measure the legend).
PlotArea ChartPlotArea(cairo_t* cairo, const Chart& chart);

// Draws the chart on a white background. The lines must hold at least one finite point together.
void DrawChart(cairo_t* cairo, const Chart& chart);

} // namespace Spctool::Plot
