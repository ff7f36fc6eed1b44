#include "plot/rasterlines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Spctool::Plot::DevicePoint;
using Spctool::Plot::PixelRect;
using Spctool::Plot::PixelView;
using Spctool::Plot::RasterPolyline;
using Spctool::Plot::RasterStyle;

constexpr int c_width = 8;
constexpr int c_height = 6;
// Rows wider than the picture, so that a row found by its width rather than its stride shows.
constexpr int c_stridePixels = 10;
constexpr std::uint32_t c_ink = 0xFF0072B2;

struct RasterCase {
    const char* name;
    std::vector<DevicePoint> points;
    double width;
    std::vector<double> dashes;
    PixelRect clip;
    // '#' where the line's pixel is set, '.' where the buffer keeps its zero.
    std::vector<std::string> expected;
};

void PrintTo(const RasterCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr PixelRect c_whole{0, 0, c_width, c_height};

// The pixels by hand: a pixel (c, r) has its centre at (c + 0.5, r + 0.5); a segment sets, at each pixel
// centre along its major axis in [lower end, upper end), the pixels across whose centres lie within half
// its width at right angles to it, that is half the width times length / major extent, of its centre line.
const RasterCase c_cases[] = {
    {"Horizontal",
     {{0.5, 2.5}, {6.5, 2.5}},
     1,
     {},
     c_whole,
     {"........", "........", "######..", "........", "........", "........"}},
    // Centre line at 2.1, 0.75 either side: rows of centres 1.5 and 2.5.
    {"HorizontalOneAndAHalfWide",
     {{0.2, 2.1}, {7.7, 2.1}},
     1.5,
     {},
     c_whole,
     {"........", "########", "########", "........", "........", "........"}},
    {"Vertical",
     {{3.2, 0.2}, {3.2, 4.8}},
     1,
     {},
     c_whole,
     {"...#....", "...#....", "...#....", "...#....", "...#....", "........"}},
    // Down one row per two columns: at column centres 0.5 to 5.5 the line is at 0.5, 1.0 ... 3.0, and half
    // its width across is 0.5 * sqrt(45) / 6 = 0.559.
    {"Shallow",
     {{0.5, 0.5}, {6.5, 3.5}},
     1,
     {},
     c_whole,
     {"##......", ".###....", "...###..", ".....#..", "........", "........"}},
    {"ShallowReversed",
     {{6.5, 3.5}, {0.5, 0.5}},
     1,
     {},
     c_whole,
     {"##......", ".###....", "...###..", ".....#..", "........", "........"}},
    // Across one column per two rows: at row centres 0.5 to 3.5 the line is at 1.5, 2.0, 2.5, 3.0.
    {"Steep",
     {{1.5, 0.5}, {3.5, 4.5}},
     1,
     {},
     c_whole,
     {".#......", ".##.....", "..#.....", "..##....", "........", "........"}},
    {"SteepReversed",
     {{3.5, 4.5}, {1.5, 0.5}},
     1,
     {},
     c_whole,
     {".#......", ".##.....", "..#.....", "..##....", "........", "........"}},
    {"ClippedLeftAndRight",
     {{-3, 2.5}, {12, 2.5}},
     1,
     {},
     {1, 1, 7, 5},
     {"........", "........", ".######.", "........", "........", "........"}},
    {"ClippedTopAndBottom",
     {{3.5, -3}, {3.5, 10}},
     1,
     {},
     {1, 1, 7, 5},
     {"........", "...#....", "...#....", "...#....", "...#....", "........"}},
    // Three wide about 1.2: rows of centres 0.5, 1.5 and 2.5, the first outside the clip.
    {"ThickLineCutAcrossByTheClip",
     {{0.2, 1.2}, {7.7, 1.2}},
     3,
     {},
     {0, 1, c_width, c_height},
     {"........", "########", "########", "........", "........", "........"}},
    {"ClipBeyondThePictureStopsAtItsEdges",
     {{-3, 4.5}, {12, 4.5}},
     1,
     {},
     {-5, -5, 20, 20},
     {"........", "........", "........", "........", "########", "........"}},
    {"OutsideTheClip",
     {{0.5, 0.5}, {7.5, 0.5}},
     1,
     {},
     {0, 2, c_width, c_height},
     {"........", "........", "........", "........", "........", "........"}},
    {"PointOnly",
     {{2.5, 2.5}, {2.5, 2.5}},
     1,
     {},
     c_whole,
     {"........", "........", "........", "........", "........", "........"}},
    {"NoWidth",
     {{0.5, 2.5}, {6.5, 2.5}},
     0,
     {},
     c_whole,
     {"........", "........", "........", "........", "........", "........"}},
    // Two on, one off from x = 0: centres 0.5 and 1.5 on, 2.5 off, 3.5 and 4.5 on, 5.5 off, 6.5 on.
    {"Dashed",
     {{0, 1.5}, {7, 1.5}},
     1,
     {2, 1},
     c_whole,
     {"........", "##.##.#.", "........", "........", "........", "........"}},
    // The same from x = 7: centre 6.5 is 0.5 along, 0.5 is 6.5 along.
    {"DashedReversed",
     {{7, 1.5}, {0, 1.5}},
     1,
     {2, 1},
     c_whole,
     {"........", "#.##.##.", "........", "........", "........", "........"}},
    // The pattern goes on from one segment into the next.
    {"DashedOverTwoSegments",
     {{0, 1.5}, {2.7, 1.5}, {7, 1.5}},
     1,
     {2, 1},
     c_whole,
     {"........", "##.##.#.", "........", "........", "........", "........"}},
    // One length is on and off in turn.
    {"DashOfOneLength",
     {{0, 3.5}, {8, 3.5}},
     1,
     {2},
     c_whole,
     {"........", "........", "........", "##..##..", "........", "........"}},
};

class RasterCases : public testing::TestWithParam<RasterCase> {};

TEST_P(RasterCases, SetsTheCoveredPixels) {
    const RasterCase& c = GetParam();
    std::vector<std::uint32_t> buffer(static_cast<std::size_t>(c_stridePixels * c_height), 0);
    const PixelView view{std::as_writable_bytes(std::span(buffer)), c_width, c_height,
                         c_stridePixels * static_cast<int>(sizeof(std::uint32_t))};
    RasterPolyline(view, c.clip, c.points, RasterStyle{c_ink, c.width, c.dashes});

    std::vector<std::string> drawn;
    for (int row = 0; row < c_height; ++row) {
        std::string line;
        for (int column = 0; column < c_stridePixels; ++column) {
            const std::uint32_t pixel = buffer[static_cast<std::size_t>(row * c_stridePixels + column)];
            if (column >= c_width) {
                EXPECT_EQ(pixel, 0u) << "padding of row " << row;
            } else {
                line += pixel == c_ink ? '#' : pixel == 0 ? '.' : '?';
            }
        }
        drawn.push_back(line);
    }
    EXPECT_EQ(drawn, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, RasterCases, testing::ValuesIn(c_cases),
                         [](const testing::TestParamInfo<RasterCase>& tested) {
                             return std::string(tested.param.name);
                         });

} // namespace
