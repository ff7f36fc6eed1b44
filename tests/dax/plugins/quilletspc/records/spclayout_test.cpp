/*
 * Tests SpcLayout, which uses the main header's flags, its point count and a Y width in bytes to
 * place the optional sub-file directory, the first sub-file and each sub-file's size. It also
 * tests the helpers for 16-bit Y width, evenly spaced X arrays, the log text range and the
 * decoding of directory entries. Every offset is 64 bits wide, because 32-bit counts times 4-byte
 * values can go past 4 GiB.
 */
#include "records/spclayout.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

// Only the flags and the point count are set; every other field is zero.
SpcMainHeader HeaderOf(std::uint8_t flags, std::uint32_t points) {
    SpcMainHeader header{};
    header.ftflgs = flags;
    header.fnpts = points;
    return header;
}

TEST(SpcLayout, PlacesTheSubfilesOfEveryXForm) {
    struct Case {
        const char* name;
        std::uint8_t flags;
        std::uint32_t fnpts;
        SpcXForm form;
        std::optional<std::uint64_t> directory;
        std::uint64_t firstSubfile;
        std::uint64_t sizeOf10Points; // with 4-byte Y values
        std::uint32_t pointsOfSubfileWith7;
    };
    // Common X puts one X array of fnpts floats after the 512-byte header: 512 + 4·100 = 912. Each
    // sub-file is a 32-byte header plus its Y values: 32 + 4·10 = 72. With X per sub-file, 4 bytes
    // of X per point are added: 32 + 8·10 = 112. In that form fnpts holds the directory offset
    // (with TMULTI), and the point count comes from subnpts.
    const Case cases[] = {
        {"even", 0, 100, SpcXForm::Even, std::nullopt, 512, 72, 100},
        {"common X", TXVALS, 100, SpcXForm::Common, std::nullopt, 912, 72, 100},
        {"common X of a multi-file", TXVALS | TMULTI, 100, SpcXForm::Common, std::nullopt, 912, 72, 100},
        {"X per sub-file with directory", TXVALS | TXYXYS | TMULTI, 4096, SpcXForm::PerSubfile, 4096, 512,
         112, 7},
        {"X per sub-file without directory", TXVALS | TXYXYS, 0, SpcXForm::PerSubfile, std::nullopt, 512, 112,
         7},
        // The offsets of the largest count lie beyond 32 bits.
        {"common X of the largest count", TXVALS, 0xFFFFFFFF, SpcXForm::Common, std::nullopt, 17179869692, 72,
         0xFFFFFFFF},
    };
    // The sub-file count of 7 is used only in the per-sub-file form; the other forms return the
    // header's fnpts.
    SpcSubfileHeader subfile{};
    subfile.subnpts = 7;
    for (const Case& c : cases) {
        const SpcLayout layout(HeaderOf(c.flags, c.fnpts), 4);
        EXPECT_EQ(layout.XForm(), c.form) << c.name;
        EXPECT_EQ(layout.DirectoryOffset(), c.directory) << c.name;
        EXPECT_EQ(layout.FirstSubfileOffset(), c.firstSubfile) << c.name;
        EXPECT_EQ(layout.SubfileSize(10), c.sizeOf10Points) << c.name;
        EXPECT_EQ(layout.PointsOf(subfile), c.pointsOfSubfileWith7) << c.name;
    }
}

// TSPREC makes Y values 2 bytes wide: 32 + 2·10 = 52, or 32 + (4+2)·10 = 92 when each sub-file
// also has its own X array.
TEST(SpcLayout, SixteenBitValuesHalveTheYArray) {
    EXPECT_EQ(YWidthOf(HeaderOf(TSPREC, 10)), 2U);
    EXPECT_EQ(YWidthOf(HeaderOf(TXVALS, 10)), 4U);
    EXPECT_EQ(SpcLayout(HeaderOf(TSPREC, 10), 2).SubfileSize(10), 52U);
    EXPECT_EQ(SpcLayout(HeaderOf(TSPREC | TXYXYS, 10), 2).SubfileSize(10), 92U);
    // With every flag set and the largest count, the size must be computed in 64 bits, 32 +
    // 6·0xFFFFFFFF, without wrapping.
    EXPECT_EQ(SpcLayout(HeaderOf(0xFF, 0xFFFFFFFF), 2).SubfileSize(0xFFFFFFFF), 32U + 6U * 0xFFFFFFFFULL);
}

TEST(SpcLayout, EvenlySpacedXRunsFromFirstToLast) {
    // The step is (last − first)/(n − 1), so the array ends exactly on last. A descending range is
    // allowed, one point yields first alone, and zero points yield an empty array.
    EXPECT_EQ(*EvenlySpacedX(1.0, 2.0, 3), (std::vector<double>{1.0, 1.5, 2.0}));
    EXPECT_EQ(*EvenlySpacedX(0.0, 1.0, 4), (std::vector<double>{0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0}));
    EXPECT_EQ(*EvenlySpacedX(2.0, -2.0, 2), (std::vector<double>{2.0, -2.0}));
    EXPECT_EQ(*EvenlySpacedX(5.0, 9.0, 1), (std::vector<double>{5.0}));
    EXPECT_TRUE(EvenlySpacedX(5.0, 9.0, 0)->empty());
}

TEST(SpcLayout, LogTextRunsFromItsOffsetToTheEndOfTheBlock) {
    struct Case {
        std::uint32_t logsizd;
        std::uint32_t logtxto;
        std::optional<std::uint64_t> offset;
        std::uint64_t length;
    };
    // The offset is the block offset plus logtxto, for example 1000 + 74 = 1074, and the length is
    // logsizd − logtxto = 126. A text offset past the block's size gives no range.
    const Case cases[] = {
        {200, 74, 1074, 126},
        {64, 64, 1064, 0},
        {0xFFFFFFFF, 64, 1064, 0xFFFFFFBF},
        {100, 101, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SpcLogBlockHeader header{};
        header.logsizd = c.logsizd;
        header.logtxto = c.logtxto;
        const auto range = LogTextRange(1000, header);
        ASSERT_EQ(range.has_value(), c.offset.has_value()) << c.logsizd << " " << c.logtxto;
        if (range) {
            EXPECT_EQ(range->offset, *c.offset);
            EXPECT_EQ(range->length, c.length);
        }
    }
}

TEST(SpcLayout, DirectoryEntriesAreReadFromTheirBytes) {
    // Two entries (position, size, Z time 1.5f) and the start of a third that the bytes cut.
    constexpr std::array<unsigned char, 29> c_laid = {
        0x00, 0x02, 0x00, 0x00, 0x70, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
        0x70, 0x02, 0x00, 0x00, 0x70, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x3F, //
        0xE0, 0x02, 0x00, 0x00, 0x70};
    std::array<std::byte, c_laid.size()> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = std::byte{c_laid[i]};
    }
    // Entries are 12 bytes each: position and size as little-endian uint32, then the Z time as a
    // float. The 5 bytes left over after two entries are dropped without an error.
    const auto entries = DecodeDirectory(bytes);
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0].ssfposn, 512U);
    EXPECT_EQ(entries[0].ssfsize, 112U);
    EXPECT_EQ(entries[0].ssftime, 0.0F);
    EXPECT_EQ(entries[1].ssfposn, 624U);
    EXPECT_EQ(entries[1].ssftime, 1.5F);
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
