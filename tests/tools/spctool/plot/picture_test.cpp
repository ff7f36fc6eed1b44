// spctool plot as its users run it: the pictures it writes, read back, and the input it refuses.
#include "support/tempfolder.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>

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

// A spectrum of 101 points, zero but for one point of 100 at x = first + band * step.
std::string BandSpectrum(const char* xUnit, double first, double step, int band) {
    std::string x;
    std::string y;
    for (int i = 0; i <= 100; ++i) {
        x += (i == 0 ? "" : ",") + std::to_string(first + i * step);
        y += (i == 0 ? "" : ",") + std::string(i == band ? "100" : "0");
    }
    return "{\"x\": [" + x + "], \"y\": [" + y + "], \"xUnit\": \"" + xUnit +
           "\", \"yUnit\": \"Absorbance\"}";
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

bool IsDark(cairo_surface_t* image, int column, int row, int darkerThan) {
    const auto* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    std::uint32_t argb = 0;
    std::memcpy(&argb, data + row * stride + column * 4, 4);
    const int red = (argb >> 16) & 0xFF;
    const int green = (argb >> 8) & 0xFF;
    const int blue = argb & 0xFF;
    return red < darkerThan || green < darkerThan || blue < darkerThan;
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

struct BandCase {
    const char* xUnit;
    double first;
    double step;
    int band;
    // The band's column by hand: the plot area of an 800 x 500 picture with a legend spans columns 90 to
    // 566, and its X axis the spectrum's X values, wavenumbers from high to low.
    double column;
};

class BandPicture : public testing::TestWithParam<BandCase> {};

TEST_P(BandPicture, TopOfTheBandLiesWhereItsXAndYPutIt) {
    const BandCase& c = GetParam();
    const TempFolder folder;
    WriteText(folder.Path() / "band.json", BandSpectrum(c.xUnit, c.first, c.step, c.band));
    ASSERT_EQ(Spctool(folder.Path(), "write " + (folder.Path() / "band.json").string() + " " +
                                         (folder.Path() / "band.spc").string())
                  .code,
              0);
    const auto png = folder.Path() / "band.png";
    const Outcome plot =
        Spctool(folder.Path(), "plot --width 800 --height 500 " + (folder.Path() / "band.spc").string() +
                                   " -o " + png.string());
    ASSERT_EQ(plot.code, 0) << plot.error;

    const Image image = ReadPng(png);
    ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(image.get()), 800);
    ASSERT_EQ(cairo_image_surface_get_height(image.get()), 500);
    // The plot area: left 90, top 16, 476 wide, 428 high; its frame is drawn.
    EXPECT_TRUE(IsDark(image.get(), 89, 200, 160) || IsDark(image.get(), 90, 200, 160));
    EXPECT_TRUE(IsDark(image.get(), 300, 15, 160) || IsDark(image.get(), 300, 16, 160));
    // Y runs from -5 to 105 (0 to 100 widened by 5 %): the band's top at 16 + 428 * 5 / 110 = 35.45, the
    // line's edge three quarters of a pixel above it.
    const Pixel top = TopOfDrawing(image.get(), 93, 19, 563, 441);
    EXPECT_NEAR(top.column, c.column, 2.0);
    EXPECT_NEAR(top.row, 35.45 - 0.75, 1.5);
}

INSTANTIATE_TEST_SUITE_P(Axes, BandPicture,
                         testing::Values(
                             // 1000 to 1100 nm, the band at 1030: 90 + 476 * 30 / 100.
                             BandCase{"Nanometers", 1000, 1, 30, 232.8},
                             // 1000 to 2000 cm-1, the band at 1300, counted from the left at 2000:
                             // 90 + 476 * 700 / 1000.
                             BandCase{"Wavenumber", 1000, 10, 30, 423.2}),
                         [](const testing::TestParamInfo<BandCase>& tested) {
                             return std::string(tested.param.xUnit);
                         });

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
    // The second line is raised by the span of both, 100: Y runs from -10 to 210, and the top of the
    // drawing is its band at 1060 nm, column 90 + 476 * 60 / 100, row 16 + 428 * 10 / 220 = 35.45.
    const Pixel top = TopOfDrawing(image.get(), 93, 19, 563, 441);
    EXPECT_NEAR(top.column, 375.6, 2.0);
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

// Red, green and blue of a pixel as 0xRRGGBB.
std::uint32_t Colour(cairo_surface_t* image, int column, int row) {
    std::uint32_t argb = 0;
    std::memcpy(
        &argb, cairo_image_surface_get_data(image) + row * cairo_image_surface_get_stride(image) + column * 4,
        4);
    return argb & 0xFFFFFF;
}

TEST(PlotPicture, LinesOfAFileOfManySubfilesLieInTheirColoursAndDashes) {
    const TempFolder folder;
    const std::string in = folder.Path().string();
    std::string appended;
    for (int level = 0; level <= 12; ++level) {
        const std::string json = in + "/level" + std::to_string(level) + ".json";
        WriteText(json, LevelSpectrum(level));
        if (level > 0) {
            appended += json + " ";
        }
    }
    const std::string spc = in + "/levels.spc";
    ASSERT_EQ(Spctool(folder.Path(), "write " + in + "/level0.json " + spc).code, 0);
    ASSERT_EQ(Spctool(folder.Path(), "append " + appended + spc).code, 0);
    const auto png = folder.Path() / "levels.png";
    const Outcome plot =
        Spctool(folder.Path(), "plot --width 800 --height 500 " + spc + " -o " + png.string());
    ASSERT_EQ(plot.code, 0) << plot.error;
    const Image image = ReadPng(png);
    ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
    // Thirteen lines have no legend: the plot area spans columns 90 to 776 and rows 16 to 444, Y -0.6 to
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

// A file that load-all refuses for its kind: one sub-file of 101 32-bit integer Y values with exponent
// 32 (so each value is the integer itself), zero but for 100 at point 30, X evenly spaced from 1000 to
// 2000 as Raman shift (code 13), experiment type Raman (11).
std::string IntegerRamanFile() {
    std::string bytes(512 + 32 + 101 * 4, '\0');
    Put<std::uint8_t>(bytes, 1, 0x4B);
    Put<std::uint8_t>(bytes, 2, 11);
    Put<std::int8_t>(bytes, 3, 32);
    Put<std::uint32_t>(bytes, 4, 101);
    Put<double>(bytes, 8, 1000.0);
    Put<double>(bytes, 16, 2000.0);
    Put<std::uint32_t>(bytes, 24, 1);
    Put<std::uint8_t>(bytes, 28, 13);
    Put<std::int8_t>(bytes, 512 + 1, 32);
    Put<std::uint32_t>(bytes, 512 + 16, 101);
    Put<std::int32_t>(bytes, 512 + 32 + 30 * 4, 100);
    return bytes;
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
    // Raman shift runs from 2000 on the left: the band at 1300 lies at 90 + 476 * 700 / 1000, its top at
    // 16 + 428 * 5 / 110 as in the band pictures.
    const Pixel top = TopOfDrawing(image.get(), 93, 19, 563, 441);
    EXPECT_NEAR(top.column, 423.2, 2.0);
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
