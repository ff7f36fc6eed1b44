#include "plot/rasterlines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace Spctool::Plot {

namespace {

// Whether the point at a distance along the line falls on a dash. A pattern of an odd number of lengths
// takes them on and off in turn over two rounds, as cairo does.
class DashPattern {
public:
    explicit DashPattern(std::span<const double> dashes)
        : m_dashes(dashes),
          m_period(std::accumulate(dashes.begin(), dashes.end(), 0.0) * (dashes.size() % 2 == 1 ? 2 : 1)) {}

    bool IsOn(double distance) const {
        if (!(m_period > 0) || !std::isfinite(distance)) {
            return true;
        }
        double phase = std::fmod(distance, m_period);
        for (std::size_t i = 0;; ++i) {
            phase -= m_dashes[i % m_dashes.size()];
            if (phase < 0) {
                return i % 2 == 0;
            }
        }
    }

private:
    std::span<const double> m_dashes;
    double m_period;
};

// The indices i of the pixel centres i + 0.5 in [low, high), limited to [first, end).
struct IndexRange {
    int first = 0;
    int end = 0;
};

IndexRange CentresWithin(double low, double high, int first, int end) {
    const double from =
        std::clamp(std::ceil(low - 0.5), static_cast<double>(first), static_cast<double>(end));
    const double to = std::clamp(std::ceil(high - 0.5), static_cast<double>(first), static_cast<double>(end));
    return {static_cast<int>(from), static_cast<int>(to)};
}

class Canvas {
public:
    Canvas(const PixelView& pixels, const PixelRect& clip, std::uint32_t pixel)
        : m_pixels(pixels), m_clip{std::max(clip.left, 0), std::max(clip.top, 0),
                                   std::min(clip.right, pixels.width), std::min(clip.bottom, RowsIn(pixels))},
          m_pixel(pixel) {}

    // Across a column from row to end - 1, or across a row from column to end - 1.
    void SetColumn(int column, IndexRange rows) {
        for (int row = rows.first; row < rows.end; ++row) {
            Set(column, row);
        }
    }
    void SetRow(int row, IndexRange columns) {
        for (int column = columns.first; column < columns.end; ++column) {
            Set(column, row);
        }
    }

    const PixelRect& Clip() const { return m_clip; }

private:
    static int RowsIn(const PixelView& pixels) {
        if (pixels.stride <= 0) {
            return 0;
        }
        const auto whole = pixels.bytes.size() / static_cast<std::size_t>(pixels.stride);
        return static_cast<int>(std::min(whole, static_cast<std::size_t>(std::max(pixels.height, 0))));
    }

    void Set(int column, int row) {
        std::memcpy(m_pixels.bytes.data() +
                        static_cast<std::size_t>(row) * static_cast<std::size_t>(m_pixels.stride) +
                        static_cast<std::size_t>(column) * sizeof m_pixel,
                    &m_pixel, sizeof m_pixel);
    }

    PixelView m_pixels;
    PixelRect m_clip;
    std::uint32_t m_pixel;
};

// One segment, its first point `along` from the start of its polyline.
void RasterSegment(Canvas& canvas, DevicePoint a, DevicePoint b, double along, double width,
                   const DashPattern& dashes) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // Nothing to draw of a point, nor of what no finite arithmetic can place.
    if ((dx == 0 && dy == 0) || !std::isfinite(dx) || !std::isfinite(dy)) {
        return;
    }
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    // u along the major axis, v across it.
    const double u0 = xMajor ? a.x : a.y;
    const double du = xMajor ? dx : dy;
    const double v0 = xMajor ? a.y : a.x;
    const double dv = xMajor ? dy : dx;
    const double length = std::hypot(dx, dy);
    const double halfAcross = width / 2 * length / std::abs(du);
    const PixelRect& clip = canvas.Clip();
    const IndexRange major =
        xMajor ? CentresWithin(std::min(u0, u0 + du), std::max(u0, u0 + du), clip.left, clip.right)
               : CentresWithin(std::min(u0, u0 + du), std::max(u0, u0 + du), clip.top, clip.bottom);
    for (int i = major.first; i < major.end; ++i) {
        const double t = (i + 0.5 - u0) / du;
        if (!dashes.IsOn(along + t * length)) {
            continue;
        }
        const double v = v0 + t * dv;
        if (xMajor) {
            canvas.SetColumn(i, CentresWithin(v - halfAcross, v + halfAcross, clip.top, clip.bottom));
        } else {
            canvas.SetRow(i, CentresWithin(v - halfAcross, v + halfAcross, clip.left, clip.right));
        }
    }
}

} // namespace

void RasterPolyline(const PixelView& pixels, const PixelRect& clip, std::span<const DevicePoint> points,
                    const RasterStyle& style) {
    Canvas canvas(pixels, clip, style.pixel);
    const DashPattern dashes(style.dashes);
    double along = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        RasterSegment(canvas, points[i - 1], points[i], along, style.width, dashes);
        along += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    }
}

} // namespace Spctool::Plot
