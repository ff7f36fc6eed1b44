/*
 * Turns a Chart into the bytes of a PNG, SVG or PDF file, and picks the format from a file name's
 * extension. RenderChart builds a cairo surface for the format. SVG and PDF surfaces stream their
 * output through Append into a string, while PNG draws into an in-memory ARGB32 image that
 * EncodePng turns into bytes afterwards. Surface and context are owned by unique_ptr with cairo's
 * destroy functions as deleters, and each cairo status is checked so that a failure raises
 * CTavrinException.
 */
#include "plot/imagefile.h"

#include "diagnostics/tavrinexception.h"
#include "platform/unicode.h"
#include "plot/pngencoder.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

namespace Spctool::Plot {

namespace {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cairo) const noexcept { cairo_destroy(cairo); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// Cairo's write callback for the stream surfaces: closure is the string handed to the surface,
// which grows by each chunk. In RenderChart that string is declared before the surface, so it
// outlives every write, those at finish included.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void CheckStatus(cairo_status_t status) {
    if (status != CAIRO_STATUS_SUCCESS) {
        Tavrin::CTavrinException(L"The chart could not be drawn: %1.")
            .WithArgs(Tavrin::Platform::FromUtf8(cairo_status_to_string(status)))
            .SetLocation(TAVRIN_LOCATION())
            .Throw();
    }
}

// Png falls out of the switch to an image surface; bytes is then left empty here and filled later
// by EncodePng.
Surface MakeSurface(const Chart& chart, ImageFormat format, std::string& bytes) {
    switch (format) {
    case ImageFormat::Svg:
        return Surface(cairo_svg_surface_create_for_stream(Append, &bytes, chart.width, chart.height));
    case ImageFormat::Pdf:
        return Surface(cairo_pdf_surface_create_for_stream(Append, &bytes, chart.width, chart.height));
    case ImageFormat::Png:
        break;
    }
    return Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, chart.width, chart.height));
}

} // namespace

// The extension is lowercased byte by byte, so "Chart.PNG" gives ".png"; a name without an
// extension gives an empty string and raises. The cast to unsigned char keeps tolower defined for
// bytes above 127.
ImageFormat ImageFormatOf(const std::string& fileName) {
    std::string extension = std::filesystem::path(fileName).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".png") {
        return ImageFormat::Png;
    }
    if (extension == ".svg") {
        return ImageFormat::Svg;
    }
    if (extension == ".pdf") {
        return ImageFormat::Pdf;
    }
    Tavrin::CTavrinException(
        L"The picture %1 needs the extension .png, .svg or .pdf, which gives its format.")
        .WithArgs(Tavrin::Platform::FromUtf8(fileName))
        .Throw();
}

std::string RenderChart(const Chart& chart, ImageFormat format) {
    std::string bytes;
    const Surface surface = MakeSurface(chart, format, bytes);
    CheckStatus(cairo_surface_status(surface.get()));
    {
        // In its own scope so that the context is destroyed before the surface is flushed, encoded
        // and finished.
        const Context cairo(cairo_create(surface.get()));
        DrawChart(cairo.get(), chart);
        CheckStatus(cairo_status(cairo.get()));
    }
    // An image surface has no stream, so its pixels are flushed to make pending drawing reach
    // memory, then encoded; SVG and PDF bytes arrive through Append instead.
    if (format == ImageFormat::Png) {
        cairo_surface_flush(surface.get());
        bytes = EncodePng(surface.get());
    }
    cairo_surface_finish(surface.get());
    // Checked after finish as well, since a stream surface writes its output then and reports
    // failures of that writing there.
    CheckStatus(cairo_surface_status(surface.get()));
    return bytes;
}

} // namespace Spctool::Plot
