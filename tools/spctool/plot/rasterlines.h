// Polylines set straight into a buffer of 32-bit pixels, without smoothing: cairo strokes the millions of
// short segments of a file of thousands of sub-files at many times the cost of loading them, while this
// sets each covered pixel once.
//
// A pixel (column c, row r) covers [c, c + 1) x [r, r + 1) in device units. Each segment is walked along its
// major axis, the one it spans more of: at every pixel centre that lies in [lower end, upper end) of the
// segment on that axis, the pixels across whose centres lie in [v - h, v + h) are set, v being the
// segment's position there and h how far across the major axis half the line's width, measured at right
// angles to the segment, reaches: half the width times the segment's length over its major extent. A
// horizontal line of width 1 is thus one pixel high, of width 1.5 one or two. A dashed line keeps or drops
// each pixel along the major axis whole, by where the segment's point there lies in the pattern, measured
// along the polyline from its first point.
#pragma once

#include "plot/decimate.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace Spctool::Plot {

// Rows of height x width native-endian 32-bit pixels (cairo's ARGB32 and RGB24), stride bytes apart.
struct PixelView {
    std::span<std::byte> bytes;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// The pixels of columns left to right - 1 and rows top to bottom - 1.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct RasterStyle {
    // The value set, as the buffer holds it.
    std::uint32_t pixel = 0xFF000000;
    // In device units; not more than zero draws nothing.
    double width = 1;
    // Lengths along the line of on, off, on... from its first point, repeated; empty is solid.
    std::span<const double> dashes;
};

// Sets the pixels of the polyline through the points that lie within the clip rectangle and the view.
void RasterPolyline(const PixelView& pixels, const PixelRect& clip, std::span<const DevicePoint> points,
                    const RasterStyle& style);

} // namespace Spctool::Plot
