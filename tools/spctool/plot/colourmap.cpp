/*
 * Gives the colour of a fraction along the scale by linear interpolation between nine fixed RGB
 * samples, and exposes the samples for gradients.
 */
#include "plot/colourmap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace Spctool::Plot {

namespace {

// Channels given from 0 to 255 are scaled to 0 to 1.
constexpr Colour Rgb(int red, int green, int blue) {
    return {red / 255.0, green / 255.0, blue / 255.0};
}

constexpr std::array c_samples{
    Rgb(0x44, 0x01, 0x54), Rgb(0x47, 0x2C, 0x7A), Rgb(0x3B, 0x51, 0x8B),
    Rgb(0x2C, 0x71, 0x8E), Rgb(0x21, 0x90, 0x8D), Rgb(0x27, 0xAD, 0x81),
    Rgb(0x5C, 0xC8, 0x63), Rgb(0xAA, 0xDC, 0x32), Rgb(0xFD, 0xE7, 0x25),
};

} // namespace

Colour ScaleColour(double fraction) {
    // A fraction that is not finite counts as 0; the rest is clamped, then scaled to 0 to 8.
    const double position = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0) *
                            static_cast<double>(c_samples.size() - 1);
    // The cap keeps a following sample: fraction 1 gives position 8, below 7 and t 1, the last
    // sample exactly; 0.3 gives position 2.4, below 2, t 0.4.
    const auto below = std::min(static_cast<std::size_t>(position), c_samples.size() - 2);
    const double t = position - static_cast<double>(below);
    const Colour& a = c_samples[below];
    const Colour& b = c_samples[below + 1];
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t};
}

std::span<const Colour> ScaleSamples() {
    return c_samples;
}

} // namespace Spctool::Plot
