#include "plot/rasterlines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace Spctool::Plot {

namespace {

// Where a point at a distance along the line falls in the dash pattern. A pattern of an odd number of
// lengths takes them on and off in turn over two rounds, as cairo does.
class DashPattern {
public:
    explicit DashPattern(std::span<const double> dashes)
        : m_dashes(dashes), m_rounds(dashes.size() % 2 == 1 ? 2 : 1),
          m_period(std::accumulate(dashes.begin(), dashes.end(), 0.0) * m_rounds) {}

    bool IsSolid() const { return !(m_period > 0 && std::isfinite(m_period)); }

    // The distance from the start of the period that it lies in.
    double Wrap(double distance) const {
        if (distance >= -m_period && distance < 2 * m_period) {
            return distance < 0 ? distance + m_period : distance < m_period ? distance : distance - m_period;
        }
        const double phase = distance - std::floor(distance / m_period) * m_period;
        return phase >= 0 && phase < m_period ? phase : 0;
    }

    bool IsOnAt(double phase) const {
        bool on = true;
        for (std::size_t round = 0; round < m_rounds; ++round) {
            for (const double dash : m_dashes) {
                phase -= dash;
                if (phase < 0) {
                    return on;
                }
                on = !on;
            }
        }
        return true;
    }

private:
    std::span<const double> m_dashes;
    std::size_t m_rounds;
    double m_period;
};

// The smallest whole number not below the value, which lies within the range of int.
inline int CeilOf(double value) {
    const int whole = static_cast<int>(value);
    return whole + (value > whole ? 1 : 0);
}

// The indices i of the pixel centres i + 0.5 in [low, high), limited to [first, end).
struct IndexRange {
    int first = 0;
    int end = 0;
};

// min and max rather than clamp: no branch on where the value lies.
inline IndexRange CentresWithin(double low, double high, double first, double end) {
    return {CeilOf(std::min(std::max(low - 0.5, first), end)),
            CeilOf(std::min(std::max(high - 0.5, first), end))};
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

// One segment along its major axis u, its first point at the phase of the dash pattern given.
template <bool XMajor>
void RasterSegment(Canvas& canvas, double u0, double du, double v0, double dv, double length,
                   double phaseAtStart, double width, const DashPattern& dashes) {
    const PixelRect& clip = canvas.Clip();
    const IndexRange major = CentresWithin(std::min(u0, u0 + du), std::max(u0, u0 + du),
                                           XMajor ? clip.left : clip.top, XMajor ? clip.right : clip.bottom);
    if (major.first >= major.end) {
        return;
    }
    const double acrossFirst = XMajor ? clip.top : clip.left;
    const double acrossEnd = XMajor ? clip.bottom : clip.right;
    // Per pixel along the major axis: the step across, and along the line.
    const double inverse = 1 / du;
    const double slope = dv * inverse;
    const double step = length * std::abs(inverse);
    const double halfAcross = width / 2 * step;
    const double fromStart = major.first + 0.5 - u0;
    const double vFirst = v0 + fromStart * slope;
    const bool dashed = !dashes.IsSolid();
    // Walked from the lower end: against the line's direction when it runs towards lower u.
    const double phaseStep = du > 0 ? step : -step;
    double phase = dashed ? dashes.Wrap(phaseAtStart + std::abs(fromStart) * step) : 0;
    for (int i = major.first; i < major.end; ++i) {
        const bool on = !dashed || dashes.IsOnAt(phase);
        if (dashed) {
            phase = dashes.Wrap(phase + phaseStep);
        }
        if (on) {
            const double v = vFirst + (i - major.first) * slope;
            const IndexRange across = CentresWithin(v - halfAcross, v + halfAcross, acrossFirst, acrossEnd);
            if (XMajor) {
                canvas.SetColumn(i, across);
            } else {
                canvas.SetRow(i, across);
            }
        }
    }
}

} // namespace

void RasterPolyline(const PixelView& pixels, const PixelRect& clip, std::span<const DevicePoint> points,
                    const RasterStyle& style) {
    Canvas canvas(pixels, clip, style.pixel);
    const DashPattern dashes(style.dashes);
    double phase = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const DevicePoint a = points[i - 1];
        const DevicePoint b = points[i];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double length = std::sqrt(dx * dx + dy * dy);
        // Nothing to draw of a point, nor of what no finite arithmetic can place.
        if (length == 0 || !std::isfinite(length)) {
            continue;
        }
        if (std::abs(dx) >= std::abs(dy)) {
            RasterSegment<true>(canvas, a.x, dx, a.y, dy, length, phase, style.width, dashes);
        } else {
            RasterSegment<false>(canvas, a.y, dy, a.x, dx, length, phase, style.width, dashes);
        }
        if (!dashes.IsSolid()) {
            phase = dashes.Wrap(phase + length);
        }
    }
}

} // namespace Spctool::Plot
