// PNG files of cairo's 32-bit images, written by libpng for speed: cairo writes them at zlib's default level
// with every row filter tried, which costs a chart of thousands of lines about a third of its time.
#pragma once

#include <cairo.h>

#include <string>

namespace Spctool::Plot {

// The image, which must be of format ARGB32 and flushed, as the bytes of a PNG file with an alpha channel.
// A failure raises CTavrinException with libpng's text.
std::string EncodePng(cairo_surface_t* image);

} // namespace Spctool::Plot
