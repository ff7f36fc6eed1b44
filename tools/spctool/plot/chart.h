// A chart of spectra drawn with cairo: the lines inside a framed plot area, round ticks with labels on
// both axes, the axis titles, an optional title above and a legend beside.
//
// Geometry, in device units (pixels for PNG, points for SVG and PDF) of an image of width W and height H:
// the plot area's left edge is at 90, its right edge at W - 24, or at W - 234 when a legend is shown (up
// to twelve lines; the legend column is 210 wide); its top edge is at 16, or at 46 with a title; its
// bottom edge at H - 56. The X axis spans the lines' X values exactly, left to right or, for wavenumbers
// and Raman shifts, right to left; the Y axis spans their Y values (after the waterfall offsets) widened by
// 5 % of that span at either end. Lines are 1.5 wide, legend samples 3. Charts without a legend draw their
// lines without smoothing; on an image of pixels they are set in its pixels directly (plot/rasterlines.h).
#pragma once

#include "plot/axisunits.h"

#include <cairo.h>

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
};

struct Chart {
    std::vector<ChartLine> lines;
    XAxisUnit xAxis;
    std::string yLabel;
    std::string title;
    // Each line i is raised by i times the Y span of all lines divided by the number of lines less one.
    bool waterfall = false;
    int width = 800;
    int height = 500;
};

// Charts of up to this many lines have a legend.
inline constexpr std::size_t c_legendLines = 12;

PlotArea ChartPlotArea(const Chart& chart);

// Draws the chart on a white background. The lines must hold at least one finite point together.
void DrawChart(cairo_t* cairo, const Chart& chart);

} // namespace Spctool::Plot
