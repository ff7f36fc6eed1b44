// The colour of a value along a scale, for lines coloured by their Z value and the colour bar beside them.
#pragma once

#include "plot/palette.h"

#include <span>

namespace Spctool::Plot {

// Viridis, from dark purple at 0 through blue and green to yellow at 1: its lightness rises evenly and
// readers with colour-vision deficiencies see the same order. Linear between nine samples at steps of
// 1/8; fractions outside [0, 1] take the nearer end.
Colour ScaleColour(double fraction);

// The nine samples, from 0 to 1, for gradients drawn with them.
std::span<const Colour> ScaleSamples();

} // namespace Spctool::Plot
