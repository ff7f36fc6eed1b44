#include "plot/rasterlines.h"

#include <algorithm>
#include <array>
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
          m_period(std::accumulate(dashes.begin(), dashes.end(), 0.0) * m_rounds),
          m_inversePeriod(IsSolid() ? 0 : 1 / m_period) {}

    bool IsSolid() const { return !(m_period > 0 && std::isfinite(m_period)); }

    // The distance from the start of the period that it lies in.
    double Wrap(double distance) const {
        const double phase = distance - std::floor(distance * m_inversePeriod) * m_period;
        if (phase < 0) {
            return phase + m_period;
        }
        return phase >= m_period ? phase - m_period : phase;
    }

    // The phase a step further on, for a step shorter than the period either way.
    double Advance(double phase, double step) const {
        phase += step;
        if (phase >= m_period) {
            return phase - m_period;
        }
        return phase < 0 ? phase + m_period : phase;
    }

    double Period() const { return m_period; }

    // The phase a distance of zero or more further on: most segments and steps are shorter than the
    // period, and those need no division.
    double Forward(double phase, double distance) const {
        phase += distance;
        if (phase < m_period) {
            return phase;
        }
        return phase < 2 * m_period ? phase - m_period : Wrap(phase);
    }

    bool IsOnAt(double phase) const {
        if (m_dashes.size() == 2) {
            return phase < m_dashes[0];
        }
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
    double m_inversePeriod;
};

// The indices i of the pixel centres i + 0.5 in [low, high), limited to [first, end).
struct IndexRange {
    int first = 0;
    int end = 0;
};

// Whole pixel indices from 0 to a power of two, `ceiling`, that no index of the picture reaches. The
// smallest whole number not below x in [0, ceiling] is ceiling less the integer part of ceiling - x: one
// subtraction and one conversion, where the usual way takes two conversions and a comparison.
class Indices {
public:
    explicit Indices(int end) {
        while (m_ceiling < end) {
            m_ceiling *= 2;
        }
        m_ceilingValue = m_ceiling;
    }

    IndexRange CentresWithin(double low, double high, double first, double end) const {
        return {Ceil(std::min(std::max(low - 0.5, first), end)),
                Ceil(std::min(std::max(high - 0.5, first), end))};
    }

private:
    int Ceil(double value) const { return m_ceiling - static_cast<int>(m_ceilingValue - value); }

    int m_ceiling = 1;
    double m_ceilingValue = 1;
};

// The picture as a segment sees it: pixels along its major axis and across it, each with the clip's range
// and the bytes from one pixel to the next. The choice between columns and rows is an index, not a branch:
// short segments turn from one to the other unpredictably.
struct Frame {
    double alongFirst = 0;
    double alongEnd = 0;
    double acrossFirst = 0;
    double acrossEnd = 0;
    std::size_t alongStep = 0;
    std::size_t acrossStep = 0;
};

class Canvas {
public:
    Canvas(const PixelView& pixels, const PixelRect& clip, std::uint32_t pixel)
        : m_pixels(pixels), m_pixel(pixel) {
        const double left = std::max(clip.left, 0);
        const double top = std::max(clip.top, 0);
        // No column beyond its row's bytes, whatever the width says.
        const int columns =
            std::min(pixels.width, std::max(pixels.stride, 0) / static_cast<int>(sizeof m_pixel));
        const double right = std::max(std::min({clip.right, columns, c_largest}), 0);
        const double bottom = std::max(std::min({clip.bottom, RowsIn(pixels), c_largest}), 0);
        const std::size_t columnStep = sizeof m_pixel;
        const auto rowStep = static_cast<std::size_t>(std::max(pixels.stride, 0));
        m_frames[0] = {left, right, top, bottom, columnStep, rowStep};
        m_frames[1] = {top, bottom, left, right, rowStep, columnStep};
        m_indices = Indices(static_cast<int>(std::max(right, bottom)));
    }

    const Indices& Index() const { return m_indices; }

    // Index 0 along columns (X major), 1 along rows.
    const Frame& FrameAlong(std::size_t major) const { return m_frames[major]; }

    void SetAcross(const Frame& frame, int along, IndexRange across) {
        std::byte* at = m_pixels.bytes.data() + static_cast<std::size_t>(along) * frame.alongStep +
                        static_cast<std::size_t>(across.first) * frame.acrossStep;
        for (int i = across.first; i < across.end; ++i, at += frame.acrossStep) {
            std::memcpy(at, &m_pixel, sizeof m_pixel);
        }
    }

private:
    static int RowsIn(const PixelView& pixels) {
        if (pixels.stride <= 0) {
            return 0;
        }
        const auto whole = pixels.bytes.size() / static_cast<std::size_t>(pixels.stride);
        return static_cast<int>(std::min(whole, static_cast<std::size_t>(std::max(pixels.height, 0))));
    }

    // Beyond any picture, and within reach of int however the arithmetic on indices rounds.
    static constexpr int c_largest = 1 << 29;

    PixelView m_pixels;
    std::uint32_t m_pixel;
    std::array<Frame, 2> m_frames;
    Indices m_indices{0};
};

// One segment from a by (dx, dy), its start at `phase` in the dash pattern, which it moves on by its length.
template <bool Dashed>
void RasterSegment(Canvas& canvas, DevicePoint a, double dx, double dy, double& phase, double width,
                   const DashPattern& dashes) {
    const std::size_t major = std::abs(dy) > std::abs(dx) ? 1 : 0;
    const std::array start{a.x, a.y};
    const std::array delta{dx, dy};
    const double u0 = start[major];
    const double du = delta[major];
    const double v0 = start[1 - major];
    const double dv = delta[1 - major];
    const double length = std::sqrt(dx * dx + dy * dy);
    const double startPhase = phase;
    if constexpr (Dashed) {
        phase = dashes.Forward(phase, length);
    }
    const Frame& frame = canvas.FrameAlong(major);
    const Indices& index = canvas.Index();
    const IndexRange along =
        index.CentresWithin(std::min(u0, u0 + du), std::max(u0, u0 + du), frame.alongFirst, frame.alongEnd);
    if (along.first >= along.end) {
        return;
    }
    // Per pixel along the major axis: the step across, and along the line.
    const double inverse = 1 / du;
    const double slope = dv * inverse;
    const double step = length * std::abs(inverse);
    const double halfAcross = width / 2 * step;
    const double fromStart = along.first + 0.5 - u0;
    const double vFirst = v0 + fromStart * slope;
    // Walked from the lower end: against the line's direction when it runs towards lower u.
    const double phaseStep = du > 0 ? step : -step;
    const bool shortSteps = step < dashes.Period();
    double pixelPhase = Dashed ? dashes.Forward(startPhase, std::abs(fromStart) * step) : 0;
    for (int i = along.first; i < along.end; ++i) {
        if constexpr (Dashed) {
            const bool on = dashes.IsOnAt(pixelPhase);
            pixelPhase =
                shortSteps ? dashes.Advance(pixelPhase, phaseStep) : dashes.Wrap(pixelPhase + phaseStep);
            if (!on) {
                continue;
            }
        }
        const double v = vFirst + (i - along.first) * slope;
        canvas.SetAcross(
            frame, i,
            index.CentresWithin(v - halfAcross, v + halfAcross, frame.acrossFirst, frame.acrossEnd));
    }
}

template <bool Dashed>
void RasterPoints(Canvas& canvas, std::span<const DevicePoint> points, double width,
                  const DashPattern& dashes) {
    double phase = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double dx = points[i].x - points[i - 1].x;
        const double dy = points[i].y - points[i - 1].y;
        // Nothing to draw of a point, nor of what no finite arithmetic can place.
        if ((dx != 0 || dy != 0) && std::isfinite(dx * dx + dy * dy)) {
            RasterSegment<Dashed>(canvas, points[i - 1], dx, dy, phase, width, dashes);
        }
    }
}

} // namespace

void RasterPolyline(const PixelView& pixels, const PixelRect& clip, std::span<const DevicePoint> points,
                    const RasterStyle& style) {
    // A line of no width, or of one that no arithmetic can place, covers no pixel centre.
    if (!(style.width > 0) || !std::isfinite(style.width)) {
        return;
    }
    Canvas canvas(pixels, clip, style.pixel);
    const DashPattern dashes(style.dashes);
    if (dashes.IsSolid()) {
        RasterPoints<false>(canvas, points, style.width, dashes);
    } else {
        RasterPoints<true>(canvas, points, style.width, dashes);
    }
}

} // namespace Spctool::Plot
