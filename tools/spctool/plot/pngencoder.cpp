/*
 * Writes a cairo ARGB32 image surface as PNG bytes through libpng's simplified write API. When
 * every alpha byte is 0xFF, the surface's own pixels go to libpng. Otherwise the whole buffer is
 * copied and each colour byte is unpremultiplied first. The byte order handed to libpng follows
 * the machine's endianness, and a libpng failure raises CTavrinException with its message.
 */
#include "plot/pngencoder.h"

#include "diagnostics/tavrinexception.h"
#include "platform/unicode.h"

#include <png.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Spctool::Plot {

namespace {

// cairo keeps colours premultiplied by alpha, PNG does not.
std::uint8_t Unpremultiplied(std::uint8_t value, std::uint8_t alpha) {
    // Rounds to nearest: value 64 at alpha 128 gives (16320 + 64) / 128 = 128. Alpha 0 gives 0
    // rather than dividing by zero.
    return alpha == 0 ? 0 : static_cast<std::uint8_t>((value * 255 + alpha / 2) / alpha);
}

} // namespace

std::string EncodePng(cairo_surface_t* image) {
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    CheckCondition(cairo_image_surface_get_format(image) == CAIRO_FORMAT_ARGB32 && data != nullptr);
    // Each pixel a native-endian 32-bit word of alpha, red, green and blue from the high byte down.
    constexpr bool c_littleEndian = std::endian::native == std::endian::little;
    // On a little-endian machine the word lies in memory as blue, green, red, alpha, so alpha is
    // byte 3 and the layout matches PNG_FORMAT_BGRA; big-endian gives alpha, red, green, blue,
    // which is PNG_FORMAT_ARGB.
    constexpr std::size_t c_alpha = c_littleEndian ? 3 : 0;
    std::vector<unsigned char> straight;
    const auto rows = static_cast<std::size_t>(height);
    const auto rowBytes = static_cast<std::size_t>(stride);
    // Stops at the first pixel that is not opaque. The copy takes whole rows with their padding,
    // so the same stride still describes the copied buffer for libpng.
    for (std::size_t row = 0; row < rows && straight.empty(); ++row) {
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            if (data[row * rowBytes + 4 * x + c_alpha] != 0xFF) {
                straight.assign(data, data + rows * rowBytes);
                break;
            }
        }
    }
    // A chart is opaque, so that this runs only for an image with transparent parts.
    for (std::size_t i = 0; i + 4 <= straight.size(); i += 4) {
        const std::uint8_t alpha = straight[i + c_alpha];
        for (std::size_t c = 0; c < 4; ++c) {
            if (c != c_alpha) {
                straight[i + c] = Unpremultiplied(straight[i + c], alpha);
            }
        }
    }

    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = c_littleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    png.flags = PNG_IMAGE_FLAG_FAST;
    // Sized by libpng's upper bound for this image so that one write always has room; size then
    // comes back as the bytes actually written, and the string is cut to it below.
    std::string bytes(PNG_IMAGE_PNG_SIZE_MAX(png), '\0');
    png_alloc_size_t size = bytes.size();
    const void* pixels = straight.empty() ? static_cast<const void*>(data) : straight.data();
    if (png_image_write_to_memory(&png, bytes.data(), &size, 0, pixels, stride, nullptr) == 0) {
        // Copied out of the image struct before png_image_free releases libpng's state for it.
        const std::string message = png.message;
        png_image_free(&png);
        Tavrin::CTavrinException(L"The picture could not be written as PNG: %1.")
            .WithArgs(Tavrin::Platform::FromUtf8(message))
            .SetLocation(TAVRIN_LOCATION())
            .Throw();
    }
    bytes.resize(size);
    return bytes;
}

} // namespace Spctool::Plot
