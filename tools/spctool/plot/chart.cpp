#include "plot/chart.h"

#include "plot/colourmap.h"
#include "plot/decimate.h"
#include "plot/palette.h"
#include "plot/rasterlines.h"
#include "plot/sticks.h"
#include "plot/ticks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <span>

namespace Spctool::Plot {

namespace {

constexpr double c_leftMargin = 90;
constexpr double c_rightMargin = 24;
constexpr double c_legendWidth = 210;
// Left of the samples, the samples and the gap after them, and right of the names.
constexpr double c_legendPadding = 42;
constexpr double c_barColumn = 110;
constexpr double c_barGap = 16;
constexpr double c_barWidth = 14;
constexpr double c_topMargin = 16;
constexpr double c_titleHeight = 30;
constexpr double c_bottomMargin = 56;
constexpr double c_yPadding = 0.05;
constexpr double c_lineWidth = 1.5;
constexpr double c_sampleWidth = 3;
constexpr double c_tickLength = 5;
constexpr double c_labelSize = 13;
constexpr double c_tickLabelSize = 11;
constexpr double c_titleSize = 15;
constexpr double c_legendRow = 20;
constexpr double c_sampleLength = 24;

struct Range {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();

    bool Empty() const { return low > high; }
    void Add(double value) {
        low = std::min(low, value);
        high = std::max(high, value);
    }
    // A span of one value is widened, so that the axis has a length; no value at all spans 0 to 1.
    void Widen() {
        if (Empty()) {
            low = 0;
            high = 1;
        } else if (low == high) {
            const double half = std::max(std::abs(low) * 0.01, 0.5);
            low -= half;
            high += half;
        }
    }
    void Limit(const AxisLimits& limits, double (*scale)(double)) {
        if (limits.low) {
            low = scale(*limits.low);
        }
        if (limits.high) {
            high = scale(*limits.high);
        }
        if (!(low < high)) {
            high = low + 1;
        }
    }
};

double Same(double value) {
    return value;
}

double Log(double value) {
    return value > 0 ? std::log10(value) : std::numeric_limits<double>::quiet_NaN();
}

// Y values as the Y axis places them: their logarithms on a logarithmic one.
class AxisValues {
public:
    AxisValues(std::span<const double> y, bool log) : m_values(y) {
        if (log) {
            m_logs.reserve(y.size());
            std::transform(y.begin(), y.end(), std::back_inserter(m_logs), Log);
            m_values = m_logs;
        }
    }
    std::span<const double> Values() const { return m_values; }

private:
    std::vector<double> m_logs;
    std::span<const double> m_values;
};

struct Axes {
    // In the axis's unit; Y in logarithms on a logarithmic axis.
    Range x;
    Range y;
    double offsetStep = 0;
    // Where sticks stand: zero, or the bottom of a logarithmic axis.
    double baseline = 0;
    // The lines' range of z, for their colours.
    Range z;
};

bool HasLegend(const Chart& chart) {
    return chart.zLabel.empty() && chart.lines.size() > 1 && chart.lines.size() <= c_legendLines;
}

Axes AxesOf(const Chart& chart) {
    Axes axes;
    for (const ChartLine& line : chart.lines) {
        for (std::size_t i = 0; i < std::min(line.x.size(), line.y.size()); ++i) {
            const double x = line.x[i] * chart.xAxis.factor;
            if (std::isfinite(x) && std::isfinite(line.y[i])) {
                axes.x.Add(x);
            }
        }
        axes.z.Add(line.z);
    }
    axes.x.Widen();
    axes.x.Limit(chart.xLimits, Same);
    axes.z.Widen();
    Range plain;
    for (const ChartLine& line : chart.lines) {
        const AxisValues values(line.y, chart.logY);
        for (std::size_t i = 0; i < std::min(line.x.size(), line.y.size()); ++i) {
            const double x = line.x[i] * chart.xAxis.factor;
            const double y = values.Values()[i];
            if (x >= axes.x.low && x <= axes.x.high && std::isfinite(y)) {
                plain.Add(y);
            }
        }
    }
    plain.Widen();
    if (chart.waterfall && chart.lines.size() > 1) {
        axes.offsetStep = (plain.high - plain.low) / static_cast<double>(chart.lines.size() - 1);
    }
    axes.y = {plain.low, plain.high + axes.offsetStep * static_cast<double>(chart.lines.size() - 1)};
    const double padding = (axes.y.high - axes.y.low) * c_yPadding;
    axes.y.low -= padding;
    axes.y.high += padding;
    axes.y.Limit(chart.yLimits, chart.logY ? Log : Same);
    axes.baseline = chart.logY ? axes.y.low : 0.0;
    return axes;
}

void SetFont(cairo_t* cairo, double size) {
    cairo_select_font_face(cairo, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cairo, size);
}

double TextWidth(cairo_t* cairo, const std::string& text) {
    cairo_text_extents_t extents{};
    cairo_text_extents(cairo, text.c_str(), &extents);
    return extents.x_advance;
}

// Text placed by the fraction of its width left of x (0 left-aligned, 0.5 centred, 1 right-aligned) and
// with its baseline at y.
void ShowText(cairo_t* cairo, const std::string& text, double x, double y, double alignment) {
    cairo_move_to(cairo, x - alignment * TextWidth(cairo, text), y);
    cairo_show_text(cairo, text.c_str());
}

// The text, cut at a character boundary and ended with an ellipsis, so that it is at most width wide.
std::string Fitted(cairo_t* cairo, std::string text, double width) {
    if (TextWidth(cairo, text) <= width) {
        return text;
    }
    while (!text.empty()) {
        text.pop_back();
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) {
            text.pop_back();
        }
        if (!text.empty() && (static_cast<unsigned char>(text.back()) & 0x80) != 0) {
            text.pop_back();
        }
        if (TextWidth(cairo, text + "\u2026") <= width) {
            break;
        }
    }
    return text + "\u2026";
}

struct LineStyle {
    Colour colour;
    std::vector<double> dashes;
};

// From the palette, or solid in the colour of its z on the scale.
LineStyle LineStyleOf(const Chart& chart, const Axes& axes, std::size_t line) {
    if (chart.zLabel.empty()) {
        return {LineColour(line), LineDashes(line)};
    }
    return {ScaleColour((chart.lines[line].z - axes.z.low) / (axes.z.high - axes.z.low)), {}};
}

void SetLineStyle(cairo_t* cairo, const LineStyle& style, double width) {
    cairo_set_source_rgb(cairo, style.colour.red, style.colour.green, style.colour.blue);
    cairo_set_dash(cairo, style.dashes.data(), static_cast<int>(style.dashes.size()), 0);
    cairo_set_line_width(cairo, width);
}

// Device units of the chart's values: X shared by all lines, Y for each line after its waterfall offset.
struct DeviceMaps {
    AxisMap x;
    double yScale = 1;

    AxisMap Y(const PlotArea& area, const Axes& axes, std::size_t line) const {
        const double offset = axes.offsetStep * static_cast<double>(line);
        return {area.top + (axes.y.high - offset) * yScale, -yScale};
    }
};

DeviceMaps DeviceMapsOf(const Chart& chart, const PlotArea& area, const Axes& axes) {
    const double xScale = area.width / (axes.x.high - axes.x.low);
    return {chart.xAxis.highToLow ? AxisMap{area.left + axes.x.high * xScale, -xScale * chart.xAxis.factor}
                                  : AxisMap{area.left - axes.x.low * xScale, xScale * chart.xAxis.factor},
            area.height / (axes.y.high - axes.y.low)};
}

// The polylines of line i in device units: joined points, or sticks for discrete X.
std::vector<std::vector<DevicePoint>> Outline(const Chart& chart, const PlotArea& area, const Axes& axes,
                                              std::size_t i) {
    const DeviceMaps maps = DeviceMapsOf(chart, area, axes);
    const ChartLine& line = chart.lines[i];
    const std::size_t count = std::min(line.x.size(), line.y.size());
    const AxisValues values(line.y.first(count), chart.logY);
    if (chart.xAxis.discrete) {
        return StickOutline(line.x.first(count), values.Values(), maps.x, maps.Y(area, axes, i),
                            axes.baseline);
    }
    return PixelOutline(line.x.first(count), values.Values(), maps.x, maps.Y(area, axes, i));
}

std::uint32_t OpaquePixel(const Colour& colour) {
    const auto channel = [](double value) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
    };
    return 0xFF000000U | channel(colour.red) << 16U | channel(colour.green) << 8U | channel(colour.blue);
}

// A picture in memory whose pixels the lines can be set in directly: cairo's image surfaces of 32 bits.
bool IsPixelImage(cairo_surface_t* surface) {
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        return false;
    }
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    return format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24;
}

// Lines without smoothing set straight into the image's pixels: cairo strokes the millions of segments of
// thousands of sub-files at several times the cost of loading them.
void RasterLines(cairo_t* cairo, const Chart& chart, const PlotArea& area, const Axes& axes) {
    cairo_surface_t* surface = cairo_get_target(cairo);
    cairo_surface_flush(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const PixelView pixels{std::span(reinterpret_cast<std::byte*>(cairo_image_surface_get_data(surface)),
                                     static_cast<std::size_t>(stride) * static_cast<std::size_t>(height)),
                           cairo_image_surface_get_width(surface), height, stride};
    // The pixels whose centres lie inside the plot area.
    const auto firstCentre = [](double edge) { return static_cast<int>(std::ceil(edge - 0.5)); };
    const PixelRect clip{firstCentre(area.left), firstCentre(area.top), firstCentre(area.left + area.width),
                         firstCentre(area.top + area.height)};
    for (std::size_t i = 0; i < chart.lines.size(); ++i) {
        const LineStyle line = LineStyleOf(chart, axes, i);
        const RasterStyle style{OpaquePixel(line.colour), c_lineWidth, line.dashes};
        for (const auto& polyline : Outline(chart, area, axes, i)) {
            RasterPolyline(pixels, clip, polyline, style);
        }
    }
    cairo_surface_mark_dirty(surface);
}

void StrokeLines(cairo_t* cairo, const Chart& chart, const PlotArea& area, const Axes& axes) {
    cairo_save(cairo);
    cairo_rectangle(cairo, area.left, area.top, area.width, area.height);
    cairo_clip(cairo);
    // Bevel joins and butt caps cost a third of round ones over thousands of short segments; so many lines
    // that no legend tells them apart are drawn without smoothing, at half the cost again.
    cairo_set_line_join(cairo, CAIRO_LINE_JOIN_BEVEL);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_BUTT);
    if (!HasLegend(chart)) {
        cairo_set_antialias(cairo, CAIRO_ANTIALIAS_NONE);
    }
    for (std::size_t i = 0; i < chart.lines.size(); ++i) {
        cairo_new_path(cairo);
        for (const auto& polyline : Outline(chart, area, axes, i)) {
            cairo_move_to(cairo, polyline.front().x, polyline.front().y);
            for (const DevicePoint& point : polyline) {
                cairo_line_to(cairo, point.x, point.y);
            }
        }
        SetLineStyle(cairo, LineStyleOf(chart, axes, i), c_lineWidth);
        cairo_stroke(cairo);
    }
    cairo_restore(cairo);
}

// Lines without smoothing on a picture of pixels are set in them directly; the rest cairo strokes.
void DrawLines(cairo_t* cairo, const Chart& chart, const PlotArea& area, const Axes& axes) {
    if (!HasLegend(chart) && IsPixelImage(cairo_get_target(cairo))) {
        RasterLines(cairo, chart, area, axes);
    } else {
        StrokeLines(cairo, chart, area, axes);
    }
}

// Ticks of a span of the chart: at least four, about one per `spacing` device units.
std::vector<double> TicksOf(const Range& range, double length, double spacing, bool log) {
    const int most = std::max(5, static_cast<int>(length / spacing));
    return log ? LogTicks(std::pow(10.0, range.low), std::pow(10.0, range.high), 4, most)
               : RoundTicks(range.low, range.high, 4, most);
}

void DrawAxes(cairo_t* cairo, const Chart& chart, const PlotArea& area, const Axes& axes) {
    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_set_line_width(cairo, 1);
    cairo_rectangle(cairo, area.left, area.top, area.width, area.height);
    cairo_stroke(cairo);

    SetFont(cairo, c_tickLabelSize);
    const auto xTicks = TicksOf(axes.x, area.width, 90, false);
    const auto xLabels = TickLabels(xTicks);
    const double bottom = area.top + area.height;
    for (std::size_t i = 0; i < xTicks.size(); ++i) {
        const double fraction = (xTicks[i] - axes.x.low) / (axes.x.high - axes.x.low);
        const double x = area.left + area.width * (chart.xAxis.highToLow ? 1 - fraction : fraction);
        cairo_move_to(cairo, x, bottom);
        cairo_line_to(cairo, x, bottom + c_tickLength);
        cairo_stroke(cairo);
        ShowText(cairo, xLabels[i], x, bottom + c_tickLength + c_tickLabelSize + 2, 0.5);
    }
    const auto yTicks = TicksOf(axes.y, area.height, 45, chart.logY);
    const auto yLabels = TickLabels(yTicks);
    for (std::size_t i = 0; i < yTicks.size(); ++i) {
        const double value = chart.logY ? std::log10(yTicks[i]) : yTicks[i];
        const double y = area.top + area.height * (axes.y.high - value) / (axes.y.high - axes.y.low);
        cairo_move_to(cairo, area.left, y);
        cairo_line_to(cairo, area.left - c_tickLength, y);
        cairo_stroke(cairo);
        ShowText(cairo, yLabels[i], area.left - c_tickLength - 3, y + c_tickLabelSize * 0.35, 1);
    }

    SetFont(cairo, c_labelSize);
    ShowText(cairo, chart.xAxis.label, area.left + area.width / 2, chart.height - 10.0, 0.5);
    cairo_save(cairo);
    cairo_translate(cairo, 20, area.top + area.height / 2);
    cairo_rotate(cairo, -M_PI / 2);
    const std::string yLabel = chart.waterfall ? chart.yLabel + ", offset per line" : chart.yLabel;
    ShowText(cairo, Fitted(cairo, yLabel, area.height), 0, 0, 0.5);
    cairo_restore(cairo);

    if (!chart.title.empty()) {
        SetFont(cairo, c_titleSize);
        ShowText(cairo, Fitted(cairo, chart.title, chart.width - 20.0), chart.width / 2.0, c_topMargin + 14,
                 0.5);
    }
}

// The widest name of the legend, as far as the legend's column shows it.
double LegendTextWidth(cairo_t* cairo, const Chart& chart) {
    SetFont(cairo, c_tickLabelSize);
    double widest = 0;
    for (const ChartLine& line : chart.lines) {
        widest = std::max(widest, TextWidth(cairo, line.name));
    }
    return std::min(widest, c_legendWidth - c_legendPadding);
}

void DrawLegend(cairo_t* cairo, const Chart& chart, const PlotArea& area) {
    const double left = area.left + area.width + c_rightMargin;
    const double textWidth = LegendTextWidth(cairo, chart);
    SetFont(cairo, c_tickLabelSize);
    for (std::size_t i = 0; i < chart.lines.size(); ++i) {
        const double y = area.top + c_legendRow * (static_cast<double>(i) + 0.5);
        cairo_move_to(cairo, left, y);
        cairo_line_to(cairo, left + c_sampleLength, y);
        SetLineStyle(cairo, {LineColour(i), LineDashes(i)}, c_sampleWidth);
        cairo_stroke(cairo);
        cairo_set_source_rgb(cairo, 0, 0, 0);
        const double textLeft = left + c_sampleLength + 6;
        ShowText(cairo, Fitted(cairo, chart.lines[i].name, textWidth), textLeft, y + c_tickLabelSize * 0.35,
                 0);
    }
    cairo_set_dash(cairo, nullptr, 0, 0);
}

// The scale of the lines' colours: a bar from the lowest z at the bottom to the highest at the top, its
// ticks labelled, its title along its right.
void DrawColourBar(cairo_t* cairo, const Chart& chart, const PlotArea& area, const Axes& axes) {
    const double left = area.left + area.width + c_barGap;
    const double bottom = area.top + area.height;
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, bottom, 0, area.top);
    const auto samples = ScaleSamples();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        cairo_pattern_add_color_stop_rgb(gradient,
                                         static_cast<double>(i) / static_cast<double>(samples.size() - 1),
                                         samples[i].red, samples[i].green, samples[i].blue);
    }
    cairo_rectangle(cairo, left, area.top, c_barWidth, area.height);
    cairo_set_source(cairo, gradient);
    cairo_fill(cairo);
    cairo_pattern_destroy(gradient);

    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_set_line_width(cairo, 1);
    cairo_rectangle(cairo, left, area.top, c_barWidth, area.height);
    cairo_stroke(cairo);
    SetFont(cairo, c_tickLabelSize);
    const auto ticks = TicksOf(axes.z, area.height, 45, false);
    const auto labels = TickLabels(ticks);
    const double right = left + c_barWidth;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const double y = bottom - area.height * (ticks[i] - axes.z.low) / (axes.z.high - axes.z.low);
        cairo_move_to(cairo, right, y);
        cairo_line_to(cairo, right + c_tickLength, y);
        cairo_stroke(cairo);
        ShowText(cairo, labels[i], right + c_tickLength + 2, y + c_tickLabelSize * 0.35, 0);
    }
    SetFont(cairo, c_labelSize);
    cairo_save(cairo);
    cairo_translate(cairo, chart.width - 12.0, area.top + area.height / 2);
    cairo_rotate(cairo, -M_PI / 2);
    ShowText(cairo, Fitted(cairo, chart.zLabel, area.height), 0, 0, 0.5);
    cairo_restore(cairo);
}

} // namespace

PlotArea ChartPlotArea(cairo_t* cairo, const Chart& chart) {
    const double top = c_topMargin + (chart.title.empty() ? 0 : c_titleHeight);
    double right = c_rightMargin;
    if (!chart.zLabel.empty()) {
        right += c_barColumn;
    } else if (HasLegend(chart)) {
        right += c_legendPadding + LegendTextWidth(cairo, chart);
    }
    return {c_leftMargin, top, chart.width - c_leftMargin - right, chart.height - top - c_bottomMargin};
}

void DrawChart(cairo_t* cairo, const Chart& chart) {
    const PlotArea area = ChartPlotArea(cairo, chart);
    const Axes axes = AxesOf(chart);
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_paint(cairo);
    DrawLines(cairo, chart, area, axes);
    DrawAxes(cairo, chart, area, axes);
    if (!chart.zLabel.empty()) {
        DrawColourBar(cairo, chart, area, axes);
    } else if (HasLegend(chart)) {
        DrawLegend(cairo, chart, area);
    }
}

} // namespace Spctool::Plot
