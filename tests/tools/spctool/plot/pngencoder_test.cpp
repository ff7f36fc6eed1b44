// PNG files of cairo images, read back by cairo's own PNG reader: every pixel as it was drawn, with colours
// that are partly or fully transparent as well.
#include "plot/pngencoder.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// An image of the pixels, premultiplied ARGB words, row by row.
Surface ImageOf(const std::vector<std::vector<std::uint32_t>>& rows) {
    const int width = static_cast<int>(rows.front().size());
    Surface image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, static_cast<int>(rows.size())));
    cairo_surface_flush(image.get());
    unsigned char* data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::memcpy(data + r * static_cast<std::size_t>(stride), rows[r].data(), 4 * rows[r].size());
    }
    cairo_surface_mark_dirty(image.get());
    return image;
}

struct Reading {
    const std::string* bytes;
    std::size_t offset = 0;
};

cairo_status_t Read(void* closure, unsigned char* data, unsigned int length) {
    auto& reading = *static_cast<Reading*>(closure);
    if (reading.bytes->size() - reading.offset < length) {
        return CAIRO_STATUS_READ_ERROR;
    }
    std::memcpy(data, reading.bytes->data() + reading.offset, length);
    reading.offset += length;
    return CAIRO_STATUS_SUCCESS;
}

// The pixels of a PNG file as cairo reads them, as premultiplied ARGB words.
std::vector<std::vector<std::uint32_t>> PixelsOf(const std::string& png) {
    Reading reading{&png};
    const Surface image(cairo_image_surface_create_from_png_stream(Read, &reading));
    EXPECT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
    const int width = cairo_image_surface_get_width(image.get());
    const int height = cairo_image_surface_get_height(image.get());
    const unsigned char* data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    std::vector<std::vector<std::uint32_t>> rows(static_cast<std::size_t>(height),
                                                 std::vector<std::uint32_t>(static_cast<std::size_t>(width)));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::memcpy(rows[r].data(), data + r * static_cast<std::size_t>(stride), 4 * rows[r].size());
    }
    return rows;
}

TEST(EncodePng, EveryPixelReadsBackAsDrawn) {
    const struct {
        const char* what;
        std::vector<std::vector<std::uint32_t>> pixels;
    } cases[] = {
        {"opaque", {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {0xFFFFFFFF, 0xFF000000, 0xFF123456}}},
        // Half-transparent blue and white, premultiplied, and nothing at all.
        {"transparent parts", {{0x80000080, 0x80808080, 0x00000000}, {0xFFFF0000, 0x40102030, 0xFF000000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Surface image = ImageOf(c.pixels);
        const std::string png = Spctool::Plot::EncodePng(image.get());
        ASSERT_GT(png.size(), 8U);
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        EXPECT_EQ(PixelsOf(png), c.pixels);
    }
}

} // namespace
