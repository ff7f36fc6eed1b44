// Line colours that colour-blind readers can tell apart.
#pragma once

#include <cstddef>
#include <vector>

namespace Spctool::Plot {

struct Colour {
    double red = 0;
    double green = 0;
    double blue = 0;
};

// Okabe and Ito's palette for colour-vision deficiencies, without its yellow, which is lost on white;
// line i takes colour i modulo its size.
Colour LineColour(std::size_t line);

// The dash pattern of line i in device units: solid for the first round of colours, then dashed, then
// dotted, so that lines of the same colour still differ. Empty means solid.
std::vector<double> LineDashes(std::size_t line);

} // namespace Spctool::Plot
