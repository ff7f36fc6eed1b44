// spctool plot as its users run it: the pictures it writes, read back, and the input it refuses.
#include "support/tempfolder.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace {

using Tavrin::TestSupport::TempFolder;

struct Outcome {
    int code;
    std::string error;
};

Outcome Spctool(const std::filesystem::path& folder, const std::string& arguments) {
    const auto errorFile = folder / "stderr.txt";
    const std::string command =
        std::string(SPCTOOL) + " " + arguments + " >/dev/null 2>" + errorFile.string();
    const int status = std::system(command.c_str());
    std::ifstream in(errorFile);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

struct Peak {
    int point;
    double value;
};

// A spectrum of 101 points from first by step, at base but for its peaks.
std::string PeakSpectrum(const char* xUnit, double first, double step, double base, std::vector<Peak> peaks) {
    std::string x;
    std::string y;
    for (int i = 0; i <= 100; ++i) {
        double value = base;
        for (const Peak& peak : peaks) {
            value = peak.point == i ? peak.value : value;
        }
        x += (i == 0 ? "" : ",") + std::to_string(first + i * step);
        y += (i == 0 ? "" : ",") + std::to_string(value);
    }
    return "{\"x\": [" + x + "], \"y\": [" + y + "], \"xUnit\": \"" + xUnit +
           "\", \"yUnit\": \"Absorbance\"}";
}

// A spectrum of 101 points, zero but for one point of 100 at x = first + band * step.
std::string BandSpectrum(const char* xUnit, double first, double step, int band) {
    return PeakSpectrum(xUnit, first, step, 0, {{band, 100}});
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Image = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// The PNG file as cairo reads it; a surface in an error state when it cannot.
Image ReadPng(const std::filesystem::path& png) {
    return Image(cairo_image_surface_create_from_png(png.string().c_str()));
}

struct Pixel {
    int column;
    int row;
};

// Red, green and blue of a pixel as 0xRRGGBB.
std::uint32_t Colour(cairo_surface_t* image, int column, int row) {
    std::uint32_t argb = 0;
    std::memcpy(
        &argb, cairo_image_surface_get_data(image) + row * cairo_image_surface_get_stride(image) + column * 4,
        4);
    return argb & 0xFFFFFF;
}

bool IsDark(cairo_surface_t* image, int column, int row, int darkerThan) {
    const std::uint32_t rgb = Colour(image, column, row);
    return static_cast<int>(rgb >> 16) < darkerThan || static_cast<int>((rgb >> 8) & 0xFF) < darkerThan ||
           static_cast<int>(rgb & 0xFF) < darkerThan;
}

// The top of what is drawn inside the rectangle: its highest row that is not white, and the mean column
// of the drawn pixels in that row.
Pixel TopOfDrawing(cairo_surface_t* image, int left, int top, int right, int bottom) {
    for (int row = top; row <= bottom; ++row) {
        int count = 0;
        int sum = 0;
        for (int column = left; column <= right; ++column) {
            if (IsDark(image, column, row, 200)) {
                ++count;
                sum += column;
            }
        }
        if (count > 0) {
            return {(sum + count / 2) / count, row};
        }
    }
    return {-1, -1};
}

// The width of the text in the chart's font for tick labels and legends: 11-unit sans-serif.
double TextWidth(const std::string& text) {
    const Image scratch(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
    cairo_t* cairo = cairo_create(scratch.get());
    cairo_select_font_face(cairo, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cairo, 11);
    cairo_text_extents_t extents{};
    cairo_text_extents(cairo, text.c_str(), &extents);
    cairo_destroy(cairo);
    return extents.x_advance;
}

// The picture of the spectrum's SPC file as `plot` draws it with the options, 800 x 500.
Image PlotOf(const TempFolder& folder, const std::string& json, const std::string& options) {
    WriteText(folder.Path() / "band.json", json);
    const auto spc = (folder.Path() / "band.spc").string();
    EXPECT_EQ(Spctool(folder.Path(), "write " + (folder.Path() / "band.json").string() + " " + spc).code, 0);
    const auto png = folder.Path() / "band.png";
    const Outcome plot = Spctool(folder.Path(), "plot --width 800 --height 500 " + options + " " + spc +
                                                    " -o " + png.string());
    EXPECT_EQ(plot.code, 0) << plot.error;
    return ReadPng(png);
}

struct BandCase {
    const char* name;
    std::string spectrum;
    std::string options;
    // Where to look, columns from and to: the top of the drawing in those columns is the band's.
    int left;
    int right;
    // The band's top by hand: a chart of one line has no legend, so the plot area of an 800 x 500 picture
    // spans columns 90 to 776 (686 wide) and rows 16 to 444 (428 high); the line's edge lies three
    // quarters of a pixel above the value's row.
    double column;
    double row;
};

class BandPicture : public testing::TestWithParam<BandCase> {};

TEST_P(BandPicture, TopOfTheBandLiesWhereItsXAndYPutIt) {
    const BandCase& c = GetParam();
    const TempFolder folder;
    const Image image = PlotOf(folder, c.spectrum, c.options);
    ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(image.get()), 800);
    ASSERT_EQ(cairo_image_surface_get_height(image.get()), 500);
    // The plot area's frame is drawn: left, top and right edges.
    EXPECT_TRUE(IsDark(image.get(), 89, 200, 160) || IsDark(image.get(), 90, 200, 160));
    EXPECT_TRUE(IsDark(image.get(), 300, 15, 160) || IsDark(image.get(), 300, 16, 160));
    EXPECT_TRUE(IsDark(image.get(), 775, 200, 160) || IsDark(image.get(), 776, 200, 160));
    const Pixel top = TopOfDrawing(image.get(), c.left, 19, c.right, 441);
    EXPECT_NEAR(top.column, c.column, 2.0);
    EXPECT_NEAR(top.row, c.row - 0.75, 1.5);
}

INSTANTIATE_TEST_SUITE_P(
    Axes, BandPicture,
    testing::Values(
        // 1000 to 1100 nm, the band at 1030: 90 + 686 * 30 / 100; Y from -5 to 105 (0 to 100 widened by
        // 5 %): 16 + 428 * 5 / 110.
        BandCase{"Nanometers", BandSpectrum("nm", 1000, 1, 30), "", 93, 773, 295.8, 35.45},
        // 1000 to 2000 cm-1, the band at 1300, counted from the left at 2000: 90 + 686 * 700 / 1000.
        BandCase{"Wavenumber", BandSpectrum("cm-1", 1000, 10, 30), "", 93, 773, 570.2, 35.45},
        // X from 1020 to 1060: the band at 1030 lies at 90 + 686 * 10 / 40; Y fits the points in that
        // range, up to 100, not the 200 at 1080 beyond it.
        BandCase{"XLimits", PeakSpectrum("nm", 1000, 1, 0, {{30, 100}, {80, 200}}), "--xlim 1020:1060", 93,
                 773, 261.5, 35.45},
        // Y from 0 to 200, given in either order: 16 + 428 * 100 / 200.
        BandCase{"YLimits", BandSpectrum("nm", 1000, 1, 30), "--ylim 200:0", 93, 773, 295.8, 230},
        // Logarithms of 1 to 100 widened by 5 %: -0.1 to 2.1; the band of 10 at 1060 nm lies at
        // 16 + 428 * 1.1 / 2.2, where a linear axis (-3.95 to 104.95) puts it at 389.2.
        BandCase{"LogY", PeakSpectrum("nm", 1000, 1, 1, {{30, 100}, {60, 10}}), "--log-y", 498, 505, 501.6,
                 230},
        // Logarithms 0 to 3: 10 lies at 16 + 428 * 2 / 3.
        BandCase{"LogYLimits", PeakSpectrum("nm", 1000, 1, 1, {{30, 100}, {60, 10}}), "--log-y --ylim 1:1000",
                 498, 505, 501.6, 301.33}),
    [](const testing::TestParamInfo<BandCase>& tested) { return std::string(tested.param.name); });

// Where the tick marks cross a row below the plot area (X) or a column left of it (Y), from and to: the
// centre of each run of dark pixels.
std::vector<double> TickMarks(cairo_surface_t* image, bool xAxis, int across, int from, int to) {
    std::vector<double> marks;
    int runStart = -1;
    for (int i = from; i <= to + 1; ++i) {
        const bool dark = i <= to && (xAxis ? IsDark(image, i, across, 160) : IsDark(image, across, i, 160));
        if (dark && runStart < 0) {
            runStart = i;
        } else if (!dark && runStart >= 0) {
            marks.push_back((runStart + i - 1) / 2.0 + 0.5);
            runStart = -1;
        }
    }
    return marks;
}

// The label as the chart sets it, 11-unit sans-serif centred on column x with its baseline at y, drawn
// alone on white, compared with the picture around it: the largest difference of a channel.
int LabelDifference(cairo_surface_t* image, const std::string& label, double x, double y) {
    const Image alone(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(image),
                                                 cairo_image_surface_get_height(image)));
    cairo_t* cairo = cairo_create(alone.get());
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_paint(cairo);
    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_select_font_face(cairo, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cairo, 11);
    cairo_text_extents_t extents{};
    cairo_text_extents(cairo, label.c_str(), &extents);
    cairo_move_to(cairo, x - extents.x_advance / 2, y);
    cairo_show_text(cairo, label.c_str());
    cairo_destroy(cairo);
    cairo_surface_flush(alone.get());
    int largest = 0;
    for (int row = static_cast<int>(y) - 12; row <= static_cast<int>(y) + 4; ++row) {
        for (int column = static_cast<int>(x) - 20; column <= static_cast<int>(x) + 20; ++column) {
            const std::uint32_t a = Colour(image, column, row);
            const std::uint32_t b = Colour(alone.get(), column, row);
            for (const unsigned shift : {0U, 8U, 16U}) {
                largest = std::max(largest, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                                     static_cast<int>((b >> shift) & 0xFF)));
            }
        }
    }
    return largest;
}

struct Tick {
    const char* label;
    double column;
};

TEST(PlotPicture, EachLabelledTickLiesAtItsValue) {
    const TempFolder folder;
    // 1050 to 2050 cm-1, a range whose ticks are not symmetric: labels running the other way than the line
    // would stand at other columns. From 2050 on the left, tick v lies at 90 + 686 * (2050 - v) / 1000,
    // labelled below it with the baseline 18 under the plot area, at row 462.
    const Image image = PlotOf(folder, BandSpectrum("cm-1", 1050, 10, 30), "");
    ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
    const Tick ticks[] = {
        {"2000", 124.3}, {"1800", 261.5}, {"1600", 398.7}, {"1400", 535.9}, {"1200", 673.1}};
    // The marks run from the plot area's bottom, 444, for 5.
    const auto marks = TickMarks(image.get(), true, 447, 91, 775);
    ASSERT_EQ(marks.size(), std::size(ticks));
    for (std::size_t i = 0; i < marks.size(); ++i) {
        EXPECT_NEAR(marks[i], ticks[i].column, 1.0) << ticks[i].label;
        EXPECT_LE(LabelDifference(image.get(), ticks[i].label, ticks[i].column, 462), 60) << ticks[i].label;
    }
    // The band at 1350 lies at 90 + 686 * 700 / 1000, where the label 1400 is 34 to its left.
    const Pixel top = TopOfDrawing(image.get(), 93, 19, 773, 441);
    EXPECT_NEAR(top.column, 570.2, 2.0);
}

TEST(PlotPicture, SmallPicturesHaveFourLabelledTicksOnEachAxis) {
    const TempFolder folder;
    WriteText(folder.Path() / "band.json", BandSpectrum("nm", 1000, 1, 30));
    const auto spc = (folder.Path() / "band.spc").string();
    ASSERT_EQ(Spctool(folder.Path(), "write " + (folder.Path() / "band.json").string() + " " + spc).code, 0);
    const auto png = folder.Path() / "small.png";
    ASSERT_EQ(Spctool(folder.Path(), "plot --width 400 --height 300 " + spc + " -o " + png.string()).code, 0);
    const Image image = ReadPng(png);
    ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
    // The plot area spans columns 90 to 376 and rows 16 to 244: X 1000 to 1100, Y -5 to 105.
    EXPECT_GE(TickMarks(image.get(), true, 247, 91, 375).size(), 4u);
    EXPECT_GE(TickMarks(image.get(), false, 87, 17, 243).size(), 4u);
}

TEST(PlotPicture, WaterfallRaisesEachLineAboveTheOneBefore) {
    const TempFolder folder;
    WriteText(folder.Path() / "a.json", BandSpectrum("Nanometers", 1000, 1, 30));
    WriteText(folder.Path() / "b.json", BandSpectrum("Nanometers", 1000, 1, 60));
    const auto spc = (folder.Path() / "two.spc").string();
    ASSERT_EQ(Spctool(folder.Path(), "write " + (folder.Path() / "a.json").string() + " " + spc).code, 0);
    ASSERT_EQ(Spctool(folder.Path(), "append " + (folder.Path() / "b.json").string() + " " + spc).code, 0);
    const auto png = folder.Path() / "two.png";
    ASSERT_EQ(Spctool(folder.Path(), "plot --waterfall " + spc + " -o " + png.string()).code, 0);
    const Image image = ReadPng(png);
    ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
    // The legend takes the room of its widest name, "two.spc [0]" or "two.spc [1]" in 11-unit sans-serif,
    // and 42 more: the plot area ends at 800 - 24 - 42 - that width.
    const double right = 800 - 24 - 42 - std::max(TextWidth("two.spc [0]"), TextWidth("two.spc [1]"));
    EXPECT_TRUE(IsDark(image.get(), static_cast<int>(std::floor(right - 0.5)), 200, 160) ||
                IsDark(image.get(), static_cast<int>(std::floor(right)), 200, 160));
    EXPECT_FALSE(IsDark(image.get(), static_cast<int>(right) + 3, 200, 230));
    // The second line is raised by the span of both, 100: Y runs from -10 to 210, and the top of the
    // drawing is its band at 1060 nm, column 90 + (right - 90) * 60 / 100, row 16 + 428 * 10 / 220.
    const Pixel top = TopOfDrawing(image.get(), 93, 19, static_cast<int>(right) - 3, 441);
    EXPECT_NEAR(top.column, 90 + (right - 90) * 0.6, 2.0);
    EXPECT_NEAR(top.row, 35.45 - 0.75, 1.5);
}

TEST(PlotPicture, SvgHoldsOnePathPerSubfile) {
    const TempFolder folder;
    WriteText(folder.Path() / "a.json", BandSpectrum("Nanometers", 1000, 1, 30));
    WriteText(folder.Path() / "b.json", BandSpectrum("Nanometers", 1000, 1, 60));
    const auto spc = (folder.Path() / "three.spc").string();
    const auto a = (folder.Path() / "a.json").string();
    const auto b = (folder.Path() / "b.json").string();
    ASSERT_EQ(Spctool(folder.Path(), "write --format 1 " + a + " " + spc).code, 0);
    ASSERT_EQ(Spctool(folder.Path(), "append --format 1 " + b + " " + a + " " + spc).code, 0);
    const auto svg = folder.Path() / "three.svg";
    ASSERT_EQ(Spctool(folder.Path(), "plot " + spc + " -o " + svg.string()).code, 0);
    std::ifstream in(svg);
    std::stringstream text;
    text << in.rdbuf();
    // Spectra are stroked 1.5 wide; frame, ticks and legend samples are not.
    const std::string content = text.str();
    const std::regex line("<path style=\"[^\"]*stroke-width:1\\.5;");
    EXPECT_EQ(
        std::distance(std::sregex_iterator(content.begin(), content.end(), line), std::sregex_iterator()), 3);
    // Two of them picked.
    ASSERT_EQ(Spctool(folder.Path(), "plot --sub 0,2 " + spc + " -o " + svg.string()).code, 0);
    std::ifstream again(svg);
    std::stringstream picked;
    picked << again.rdbuf();
    const std::string pickedContent = picked.str();
    EXPECT_EQ(std::distance(std::sregex_iterator(pickedContent.begin(), pickedContent.end(), line),
                            std::sregex_iterator()),
              2);
}

// 101 points from 1000 to 1100 nm, all at one level.
std::string LevelSpectrum(int level) {
    std::string x;
    std::string y;
    for (int i = 0; i <= 100; ++i) {
        x += (i == 0 ? "" : ",") + std::to_string(1000 + i);
        y += (i == 0 ? "" : ",") + std::to_string(level);
    }
    return "{\"x\": [" + x + "], \"y\": [" + y + "], \"xUnit\": \"Nanometers\", \"yUnit\": \"Absorbance\"}";
}

TEST(PlotPicture, LinesOfManyFilesWithoutZLieInTheirColoursAndDashes) {
    const TempFolder folder;
    const std::string in = folder.Path().string();
    std::string files;
    for (int level = 0; level <= 12; ++level) {
        const std::string name = in + "/level" + std::to_string(level);
        WriteText(name + ".json", LevelSpectrum(level));
        ASSERT_EQ(Spctool(folder.Path(), "write " + name + ".json " + name + ".spc").code, 0);
        files += name + ".spc ";
    }
    const auto png = folder.Path() / "levels.png";
    const Outcome plot =
        Spctool(folder.Path(), "plot --width 800 --height 500 " + files + " -o " + png.string());
    ASSERT_EQ(plot.code, 0) << plot.error;
    const Image image = ReadPng(png);
    ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
    // Thirteen lines of files of one sub-file each, without a Z that orders them, have no legend and no
    // colour bar: the plot area spans columns 90 to 776 and rows 16 to 444, Y -0.6 to
    // 12.6. Sub-file 6, the seventh colour (black) and solid, lies at 16 + 428 * 6.6 / 13.2 = 230; 1.5 wide,
    // it covers the rows whose centres 229.5 and 230.5 lie within 0.75 of it.
    EXPECT_EQ(Colour(image.get(), 400, 228), 0xFFFFFFu);
    EXPECT_EQ(Colour(image.get(), 400, 229), 0x000000u);
    EXPECT_EQ(Colour(image.get(), 400, 230), 0x000000u);
    EXPECT_EQ(Colour(image.get(), 400, 231), 0xFFFFFFu);
    // Sub-file 7, the first colour again (blue, 0 114 178) and dashed 6 on, 3 off from column 90, lies at
    // 16 + 428 * 5.6 / 13.2 = 197.58, in row 197 alone. Column 400's centre is 310.5 along, 4.5 into a
    // dash; column 402's 6.5, in a gap.
    EXPECT_EQ(Colour(image.get(), 400, 196), 0xFFFFFFu);
    EXPECT_EQ(Colour(image.get(), 400, 197), 0x0072B2u);
    EXPECT_EQ(Colour(image.get(), 400, 198), 0xFFFFFFu);
    EXPECT_EQ(Colour(image.get(), 402, 197), 0xFFFFFFu);
}

template <typename T> void Put(std::string& bytes, std::size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

struct HandLaid {
    std::uint8_t experiment = 0;
    std::uint8_t xType = 3;
    std::uint8_t zType = 4;
    double first = 1000;
    double last = 2000;
    // Y values of each sub-file as 32-bit integers (exponent 32: each value is the integer itself), or
    // as floats (exponent -128).
    std::vector<std::vector<double>> y;
    std::vector<float> z;
    bool floatY = false;
};

// A file of one sub-file of the values y with X code xType from first to last.
HandLaid OneSubfile(std::uint8_t xType, double first, double last, std::vector<double> y) {
    HandLaid file;
    file.xType = xType;
    file.first = first;
    file.last = last;
    file.y = {std::move(y)};
    return file;
}

// A new-format file of evenly spaced X from first to last over the points of the sub-files, which share
// their length; a file of several is a multi-file (flag 0x04) whose sub-files carry their Z (subtime).
std::string HandLaidFile(const HandLaid& file) {
    const std::size_t points = file.y.front().size();
    const std::size_t subfileSize = 32 + points * 4;
    std::string bytes(512 + file.y.size() * subfileSize, '\0');
    const std::int8_t exponent = file.floatY ? -128 : 32;
    Put<std::uint8_t>(bytes, 0, file.y.size() > 1 ? 0x04 : 0x00);
    Put<std::uint8_t>(bytes, 1, 0x4B);
    Put<std::uint8_t>(bytes, 2, file.experiment);
    Put<std::int8_t>(bytes, 3, exponent);
    Put<std::uint32_t>(bytes, 4, static_cast<std::uint32_t>(points));
    Put<double>(bytes, 8, file.first);
    Put<double>(bytes, 16, file.last);
    Put<std::uint32_t>(bytes, 24, static_cast<std::uint32_t>(file.y.size()));
    Put<std::uint8_t>(bytes, 28, file.xType);
    Put<std::uint8_t>(bytes, 30, file.zType);
    for (std::size_t s = 0; s < file.y.size(); ++s) {
        const std::size_t at = 512 + s * subfileSize;
        Put<std::int8_t>(bytes, at + 1, exponent);
        Put<std::uint16_t>(bytes, at + 2, static_cast<std::uint16_t>(s));
        Put<float>(bytes, at + 4, s < file.z.size() ? file.z[s] : 0.0F);
        Put<std::uint32_t>(bytes, at + 16, static_cast<std::uint32_t>(points));
        for (std::size_t i = 0; i < points; ++i) {
            if (file.floatY) {
                Put<float>(bytes, at + 32 + i * 4, static_cast<float>(file.y[s][i]));
            } else {
                Put<std::int32_t>(bytes, at + 32 + i * 4, static_cast<std::int32_t>(file.y[s][i]));
            }
        }
    }
    return bytes;
}

// 101 values, zero but for 100 at point 30.
std::vector<double> BandValues() {
    std::vector<double> y(101, 0.0);
    y[30] = 100;
    return y;
}

// A file that load-all refuses for its kind: integer Y, zero but for 100 at point 30, X from 1000 to 2000
// as Raman shift (code 13), experiment type Raman (11).
std::string IntegerRamanFile() {
    HandLaid file = OneSubfile(13, 1000, 2000, BandValues());
    file.experiment = 11;
    return HandLaidFile(file);
}

// The picture of a hand-laid file as `plot` draws it, 800 x 500.
Image PlotOfFile(const TempFolder& folder, const std::string& bytes) {
    const auto spc = folder.Path() / "laid.spc";
    std::ofstream(spc, std::ios::binary) << bytes;
    const auto png = folder.Path() / "laid.png";
    const Outcome plot =
        Spctool(folder.Path(), "plot --width 800 --height 500 " + spc.string() + " -o " + png.string());
    EXPECT_EQ(plot.code, 0) << plot.error;
    return ReadPng(png);
}

TEST(PlotPicture, MassSpectraAreSticks) {
    const TempFolder folder;
    // Masses (code 9) from 100 to 200, 100 at m/z 130: the stick at 90 + 686 * 30 / 100, from zero (row
    // 16 + 428 * 105 / 110 = 424.5) up to 100 (row 35.45).
    const Image image = PlotOfFile(folder, HandLaidFile(OneSubfile(9, 100, 200, BandValues())));
    ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
    const Pixel top = TopOfDrawing(image.get(), 93, 19, 773, 441);
    EXPECT_NEAR(top.column, 295.8, 1.0);
    EXPECT_NEAR(top.row, 35.45, 1.5);
    for (const int row : {60, 230, 400}) {
        EXPECT_TRUE(IsDark(image.get(), 295, row, 160) || IsDark(image.get(), 296, row, 160)) << row;
        // A line would climb from m/z 129 (column 288.9) to the top: across column 292 at row 230.
        EXPECT_FALSE(IsDark(image.get(), 292, row, 230)) << row;
    }
    // No line joins the zeros: nothing at the baseline away from the stick.
    EXPECT_FALSE(IsDark(image.get(), 500, 424, 230));
}

TEST(PlotPicture, PpmRunsFromHighToLow) {
    const TempFolder folder;
    // ppm (code 10) from 0 to 10, the band at 3 ppm: 90 + 686 * (10 - 3) / 10 from 10 on the left.
    const Image image = PlotOfFile(folder, HandLaidFile(OneSubfile(10, 0, 10, BandValues())));
    ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
    const Pixel top = TopOfDrawing(image.get(), 93, 19, 773, 441);
    EXPECT_NEAR(top.column, 570.2, 2.0);
}

TEST(PlotPicture, NotANumberLeavesAGap) {
    const TempFolder folder;
    // 50 everywhere but NaN at points 40 to 59: Y 49.45 to 50.55 (50 widened by 0.5, then 5 %), the line at
    // row 230, broken from point 39 (column 90 + 686 * 0.39 = 357.5) to point 60 (501.6).
    std::vector<double> y(101, 50.0);
    std::fill(y.begin() + 40, y.begin() + 60, std::numeric_limits<double>::quiet_NaN());
    const Image image = PlotOfFile(folder, [&] {
        HandLaid file = OneSubfile(3, 1000, 1100, y);
        file.floatY = true;
        return HandLaidFile(file);
    }());
    ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
    for (const int column : {200, 350, 510, 700}) {
        EXPECT_TRUE(IsDark(image.get(), column, 229, 160) || IsDark(image.get(), column, 230, 160)) << column;
    }
    for (const int column : {365, 430, 495}) {
        for (int row = 20; row <= 440; ++row) {
            EXPECT_FALSE(IsDark(image.get(), column, row, 230)) << column << ", " << row;
        }
    }
}

TEST(PlotPicture, ManySubfilesWithoutZAreColouredByTheirOrder) {
    const TempFolder folder;
    // Thirteen sub-files at levels 0 to 12, all at Z 0, placed as in the test below: sub-file 6, the middle
    // of 0 to 12, in viridis's fifth sample of nine, 21908D; sub-file 12 in the last, FDE725.
    HandLaid file;
    file.last = 1100;
    for (int level = 0; level <= 12; ++level) {
        file.y.emplace_back(101, level);
    }
    const Image image = PlotOfFile(folder, HandLaidFile(file));
    ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(Colour(image.get(), 400, 229), 0x21908Du);
    EXPECT_EQ(Colour(image.get(), 400, 35), 0xFDE725u);
}

TEST(PlotPicture, ManySubfilesAreColouredByTheirZ) {
    const TempFolder folder;
    // Thirteen sub-files at levels 0 to 12, Z (seconds, code 4) the square of the level: 0 to 144.
    HandLaid file;
    file.last = 1100;
    for (int level = 0; level <= 12; ++level) {
        file.y.emplace_back(101, level);
        file.z.push_back(static_cast<float>(level * level));
    }
    const Image image = PlotOfFile(folder, HandLaidFile(file));
    ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
    // The colour bar's column of 110 leaves the plot area columns 90 to 666; Y -0.6 to 12.6. Level 6 lies at
    // 16 + 428 * 6.6 / 13.2 = 230 (rows 229 and 230), Z 36, a quarter of the scale: viridis's third sample
    // of nine, 3B518B, where the sub-file's order (the middle) would give 21908D. Level 12 lies at 35.45
    // (row 35 alone), Z 144, the top: FDE725; level 0 at 424.55 (row 424), Z 0, the bottom: 440154.
    EXPECT_EQ(Colour(image.get(), 400, 229), 0x3B518Bu);
    EXPECT_EQ(Colour(image.get(), 400, 230), 0x3B518Bu);
    EXPECT_EQ(Colour(image.get(), 400, 35), 0xFDE725u);
    EXPECT_EQ(Colour(image.get(), 400, 424), 0x440154u);
    EXPECT_EQ(Colour(image.get(), 400, 228), 0xFFFFFFu);
    // The bar: 14 wide from column 666 + 16 = 682, rows 16 to 444, Z 0 at the bottom to 144 at the top.
    const auto near = [&](int row, std::uint32_t expected) {
        const std::uint32_t got = Colour(image.get(), 689, row);
        for (const unsigned shift : {0U, 8U, 16U}) {
            EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((expected >> shift) & 0xFF),
                        4)
                << row;
        }
    };
    near(442, 0x440154u);
    near(18, 0xFDE725u);
    // Row 337's centre lies a quarter up: (444 - 337.5) / 428.
    near(337, 0x3B518Bu);
    // Its ticks to its right, every 20 of Z: 0 at row 444, 140 at 444 - 428 * 140 / 144 = 27.9.
    const auto marks = TickMarks(image.get(), false, 699, 20, 442);
    ASSERT_EQ(marks.size(), 7u);
    EXPECT_NEAR(marks.front(), 444 - 428 * 140 / 144.0, 1.0);
    EXPECT_NEAR(marks.back(), 444 - 428 * 20 / 144.0, 1.0);
    // And its title, the Z unit, up the right edge, its baseline at column 788.
    EXPECT_GT(TickMarks(image.get(), false, 784, 100, 360).size(), 0u);
}

TEST(PlotPicture, FileOfAnotherKindIsPlottedWithANote) {
    const TempFolder folder;
    const auto spc = folder.Path() / "raman.spc";
    std::ofstream(spc, std::ios::binary) << IntegerRamanFile();
    const auto png = folder.Path() / "raman.png";
    const Outcome plot =
        Spctool(folder.Path(), "plot --width 800 --height 500 " + spc.string() + " -o " + png.string());
    ASSERT_EQ(plot.code, 0) << plot.error;
    EXPECT_TRUE(std::regex_search(plot.error, std::regex("raman.spc.*reader of every SPC variant")))
        << plot.error;
    const Image image = ReadPng(png);
    ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
    // Raman shift runs from 2000 on the left: the band at 1300 lies at 90 + 686 * 700 / 1000, its top at
    // 16 + 428 * 5 / 110 as in the band pictures.
    const Pixel top = TopOfDrawing(image.get(), 93, 19, 773, 441);
    EXPECT_NEAR(top.column, 570.2, 2.0);
    EXPECT_NEAR(top.row, 35.45 - 0.75, 1.5);
}

TEST(PlotPicture, ForeignRamanFileIsPlottedWhole) {
    const TempFolder folder;
    const auto svg = folder.Path() / "foreign.svg";
    const Outcome plot =
        Spctool(folder.Path(), "plot " + std::string(FOREIGN_DATA) + "/raman-sion.spc -o " + svg.string());
    ASSERT_EQ(plot.code, 0) << plot.error;
    std::ifstream in(svg);
    std::stringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    const std::regex line("<path style=\"[^\"]*stroke-width:1\\.5;");
    // The file's main header counts 36 sub-files (fnsub, bytes 24 to 27: 0x24).
    EXPECT_EQ(
        std::distance(std::sregex_iterator(content.begin(), content.end(), line), std::sregex_iterator()),
        36);
}

struct Refusal {
    const char* name;
    // The arguments before -o; {in} is the folder.
    std::string arguments;
    const char* output;
    const char* message;
};

TEST(PlotPicture, BadInputIsRefusedAndWritesNoPicture) {
    const TempFolder folder;
    const std::string in = folder.Path().string();
    WriteText(folder.Path() / "band.json", BandSpectrum("Nanometers", 1000, 1, 30));
    ASSERT_EQ(Spctool(folder.Path(), "write " + in + "/band.json " + in + "/band.spc").code, 0);
    WriteText(folder.Path() / "text.spc", "not an SPC file, longer than nothing");
    const Refusal refusals[] = {
        {"no file", in + "/missing.spc", "out.png", "^spctool: .*/missing.spc: no such file\n$"},
        {"refused file", in + "/text.spc", "out.png", "^spctool: .*/text.spc: is not an SPC file\n$"},
        {"unknown extension", in + "/band.spc", "out.gif", "needs the extension .png, .svg or .pdf"},
        {"empty selection", "--sub '' " + in + "/band.spc", "out.png", "The sub-file list \"\" is not valid"},
        {"sub-file beyond the file", "--sub 0,4 " + in + "/band.spc", "out.svg",
         "band.spc has 1 sub-files; --sub names sub-file 4"},
        {"folder missing", in + "/band.spc", "no/out.pdf", "no/out.pdf"},
    };
    for (const Refusal& refusal : refusals) {
        const Outcome run =
            Spctool(folder.Path(), "plot " + refusal.arguments + " -o " + in + "/" + refusal.output);
        EXPECT_EQ(run.code, 1) << refusal.name;
        EXPECT_TRUE(std::regex_search(run.error, std::regex(refusal.message)))
            << refusal.name << ": " << run.error;
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / refusal.output)) << refusal.name;
    }
    // No temporary picture is left behind either.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        EXPECT_NE(entry.path().filename().string().rfind("TMP", 0), 0u) << entry.path();
    }
}

} // namespace
