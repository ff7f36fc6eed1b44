// A chart as the bytes of a PNG, SVG or PDF file, and the file format that a file name asks for.
#pragma once

#include "plot/chart.h"

#include <string>

namespace Spctool::Plot {

enum class ImageFormat { Png, Svg, Pdf };

// By the name's extension, in any case: .png, .svg or .pdf. Any other raises CTavrinException.
ImageFormat ImageFormatOf(const std::string& fileName);

// The whole file; a failure of cairo raises CTavrinException with cairo's reason.
std::string RenderChart(const Chart& chart, ImageFormat format);

} // namespace Spctool::Plot
