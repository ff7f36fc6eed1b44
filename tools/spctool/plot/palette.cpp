/*
 * Gives each plotted line a colour from a fixed palette and a dash pattern, so that lines beyond
 * the palette's seven colours still differ.
 */
#include "plot/palette.h"

#include <array>

namespace Spctool::Plot {

namespace {

constexpr Colour Rgb(int red, int green, int blue) {
    return {red / 255.0, green / 255.0, blue / 255.0};
}

constexpr std::array c_colours{
    Rgb(0, 114, 178),   // blue
    Rgb(213, 94, 0),    // vermilion
    Rgb(0, 158, 115),   // bluish green
    Rgb(204, 121, 167), // reddish purple
    Rgb(86, 180, 233),  // sky blue
    Rgb(230, 159, 0),   // orange
    Rgb(0, 0, 0),       // black
};

} // namespace

Colour LineColour(std::size_t line) {
    return c_colours[line % c_colours.size()];
}

std::vector<double> LineDashes(std::size_t line) {
    switch ((line / c_colours.size()) % 3) {
    case 1:
        return {6.0, 3.0};
    case 2:
        return {1.5, 2.5};
    default:
        return {};
    }
}

} // namespace Spctool::Plot
