/*
 * Tests the SPC reader on byte images built by hand. NewHeader lays out the 512-byte main header,
 * SubHeader the 32-byte sub-file header and Values the packed value arrays, each through
 * SetValueAt at fixed offsets. The tests join these pieces into one string. Most of them pass it
 * to ParseAnySpc through Parse. Others write it into a TempFolder and read it back with
 * ReadAnySpc, which also covers reading from disk. Each test then checks the resulting sub-files'
 * X, Y and Z, the units, memo, date and log text, or the message of a refused file.
 */
#include "anyspcreader.h"
#include "support/raised.h"

#include "platform/unicode.h"
#include "save/singlefilewriter.h"
#include "savespectrumparametersspc.h"
#include "spctestsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

using TestSupport::MessageOf;
using namespace Testing;

// Files laid out byte by byte at the offsets of the published format.
std::string NewHeader(std::uint8_t flags, std::int8_t fexp, std::uint32_t fnpts, double first, double last,
                      std::uint32_t fnsub) {
    // Header offsets used below: 0 flags, 1 version byte (0x4B is the one read here), 2
    // experiment, 3 exponent, 4 point count, 8 and 16 the first and last X as doubles, 24 sub-file
    // count, 28 to 30 the X, Y and Z unit codes, 88 the memo.
    std::string h(512, '\0');
    SetValueAt<std::uint8_t>(h, 0, flags);
    SetValueAt<std::uint8_t>(h, 1, 0x4B);
    SetValueAt<std::uint8_t>(h, 2, 11); // Raman spectrum
    SetValueAt<std::int8_t>(h, 3, fexp);
    SetValueAt<std::uint32_t>(h, 4, fnpts);
    SetValueAt<double>(h, 8, first);
    SetValueAt<double>(h, 16, last);
    SetValueAt<std::uint32_t>(h, 24, fnsub);
    SetValueAt<std::uint8_t>(h, 28, 13); // Raman shift
    SetValueAt<std::uint8_t>(h, 29, 4);  // counts
    SetValueAt<std::uint8_t>(h, 30, 5);  // minutes
    h.replace(88, 5, "memo!");
    return h;
}

// Sub-file header offsets: 1 exponent, 2 index, 4 Z as float, 16 point count. The tests set the
// point count only for files whose flags include 0x80|0x40, where each sub-file carries its own X.
std::string SubHeader(std::int8_t exponent, std::uint16_t index, float z = 0, std::uint32_t points = 0) {
    std::string h(32, '\0');
    SetValueAt<std::int8_t>(h, 1, exponent);
    SetValueAt<std::uint16_t>(h, 2, index);
    SetValueAt<float>(h, 4, z);
    SetValueAt<std::uint32_t>(h, 16, points);
    return h;
}

// Packs the values back to back, sizeof(T) bytes each: Values<float>({1, 2}) gives 8 bytes.
template <typename T> std::string Values(std::initializer_list<T> values) {
    std::string bytes(values.size() * sizeof(T), '\0');
    std::size_t offset = 0;
    for (const T value : values) {
        SetValueAt<T>(bytes, offset, value);
        offset += sizeof(T);
    }
    return bytes;
}

// The name test.spc is what the refusal messages below quote.
AnySpcFile Parse(const std::string& bytes) {
    return ParseAnySpc(std::as_bytes(std::span(bytes)), L"test.spc");
}

using Doubles = std::vector<double>;

// Integer Y is scaled by 2^(exponent − 32), or by 2^(exponent − 16) with the 16-bit flag 0x01.
// With exponent 8, the count 0x01000000 = 2^24 times 2^-24 gives 1.0, and the 16-bit 512 / 256
// gives 2.0.
TEST(AnySpcReader, ScalesIntegerYByThePowerOfTwoOfItsExponent) {
    const struct {
        const char* what;
        std::uint8_t flags;
        std::string y;
        Doubles expected;
    } cases[] = {
        // 2^(8 − 32) = 2^-24 per count.
        {"32-bit",
         0x00,
         Values<std::int32_t>({0x01000000, -0x00800000, 1}),
         {1.0, -0.5, 5.9604644775390625e-08}},
        // TSPREC: 2^(8 − 16) = 1/256 per count.
        {"16-bit", 0x01, Values<std::int16_t>({512, -128, 3}), {2.0, -0.5, 0.01171875}},
    };
    for (const auto& c : cases) {
        // 512-byte header, one 32-byte sub-file header, then the three Y values. With no X array,
        // X runs evenly from 100 to 200 in steps of 50.
        const AnySpcFile file = Parse(NewHeader(c.flags, 8, 3, 100.0, 200.0, 1) + SubHeader(8, 0) + c.y);
        ASSERT_EQ(file.subfiles.size(), 1U) << c.what;
        EXPECT_EQ(file.subfiles[0].y, c.expected) << c.what;
        EXPECT_EQ(*file.subfiles[0].x, (Doubles{100.0, 150.0, 200.0})) << c.what;
    }
}

TEST(AnySpcReader, TakesTheExponentOfEachSubfileAndTheFilesWhereItIsZero) {
    // Flags 0x04|0x10 make a multi-file. Each sub-file is 32 header bytes plus 8 Y bytes and has
    // no X, so all three share the even X from 1 to 2. Exponent -128 marks the third as float.
    const std::string bytes = NewHeader(0x04 | 0x10, 2, 2, 1.0, 2.0, 3) + SubHeader(1, 0, 0.5F) +
                              Values<std::int32_t>({1 << 30, -(1 << 29)}) + SubHeader(0, 1, 1.5F) +
                              Values<std::int32_t>({1 << 30, 1 << 28}) + SubHeader(-128, 2, 4.0F) +
                              Values<float>({3.25F, -1e30F});
    const AnySpcFile file = Parse(bytes);
    ASSERT_EQ(file.subfiles.size(), 3U);
    EXPECT_EQ(file.subfiles[0].y, (Doubles{0.5, -0.25})); // 2^(1 − 32)
    EXPECT_EQ(file.subfiles[1].y, (Doubles{1.0, 0.25}));  // 2^(2 − 32), the file's exponent
    // -1e30F is not exactly representable as a float; widened to double it reads
    // -1.0000000150474662e+30.
    EXPECT_EQ(file.subfiles[2].y, (Doubles{3.25, -1.0000000150474662e+30}));
    EXPECT_EQ(file.subfiles[0].z, 0.5);
    EXPECT_EQ(file.subfiles[1].z, 1.5);
    EXPECT_EQ(file.subfiles[2].z, 4.0);
    // Compares the x handles themselves, not their values, so equal means one object.
    EXPECT_EQ(file.subfiles[0].x, file.subfiles[2].x) << "one X axis, shared";
    EXPECT_EQ(file.experiment, 11);
    EXPECT_EQ(file.xUnit, (SpcAxisUnit{13, "Raman shift (cm-1)"}));
    EXPECT_EQ(file.yUnit, (SpcAxisUnit{4, "Counts"}));
    EXPECT_EQ(file.zUnit, (SpcAxisUnit{5, "Minutes"}));
    EXPECT_EQ(file.memo, "memo!");
}

// As some FT-IR programs write them: the main header says float, the sub-file header 0.
TEST(AnySpcReader, ReadsFloatYWhenTheMainHeaderSaysFloatAndTheSubfileExponentIsZero) {
    // The main header's exponent -128 means float. The sub-file's 0 defers to it, so the bytes are
    // read as floats and not scaled as integers.
    const AnySpcFile file =
        Parse(NewHeader(0x00, -128, 2, 0.0, 1.0, 1) + SubHeader(0, 0) + Values<float>({1.5F, -2.25F}));
    EXPECT_EQ(file.subfiles.at(0).y, (Doubles{1.5, -2.25}));
}

// The log block starts at 548 = 512 + 32 + 4, written into offset 248. Its header gives logsizd
// 5000, logsizm 8192 (5000 rounded up to 4096s) and the text offset 64. Only 24 text bytes follow,
// and they are all the reader returns.
TEST(AnySpcReader, ReadsALogBlockThatRunsPastTheEndOfTheFileUpToTheEnd) {
    const std::string text = "MODEL=Nicolet\r\nGAIN= 8\r\n";
    std::string log(64, '\0');
    SetValueAt<std::uint32_t>(log, 0, 5000); // declared size, far beyond the end
    SetValueAt<std::uint32_t>(log, 4, 8192);
    SetValueAt<std::uint32_t>(log, 8, 64);
    std::string bytes = NewHeader(0x00, -128, 1, 5.0, 5.0, 1) + SubHeader(-128, 0) + Values<float>({7.0F});
    SetValueAt<std::uint32_t>(bytes, 248, 548);
    bytes += log + text;
    const TempFolder folder;
    WriteBytes(folder.Path() / "past.spc", bytes);
    // Reading from a file rather than from memory takes the end of the file as the end of the log
    // text.
    const AnySpcFile file = ReadAnySpc(folder.File("past.spc"));
    EXPECT_EQ(file.logText, text);
    EXPECT_EQ(file.subfiles.at(0).y, (Doubles{7.0}));
    EXPECT_EQ(*file.subfiles.at(0).x, (Doubles{5.0}));
}

// Flags 0x80|0x40|0x04: a multi-file whose sub-files each carry X then Y. fnpts 600 is where the
// directory lies. Sub-file 1 takes 32 + 4 + 4 = 40 bytes at 512, and sub-file 0 takes 32 + 8 + 8 =
// 48 bytes at 552. The directory holds 12-byte entries of position, size and Z, listing 552 first.
TEST(AnySpcReader, FollowsTheDirectoryOfSubfilesWithTheirOwnX) {
    // Sub-file 1 lies first in the file; the directory at offset 640 gives the order.
    const std::string second = SubHeader(-128, 1, 2.0F, 1) + Values<float>({9.5F}) + Values<float>({-1.0F});
    const std::string first =
        SubHeader(-128, 0, 1.0F, 2) + Values<float>({400.5F, 401.0F}) + Values<float>({10.0F, 20.0F});
    std::string directory = Values<std::uint32_t>({512 + 40, 48}) + Values<float>({1.0F}) +
                            Values<std::uint32_t>({512, 40}) + Values<float>({2.0F});
    const std::string bytes = NewHeader(0x80 | 0x40 | 0x04, -128, 600, 0, 0, 2) + second + first + directory;
    // 600 bytes of header and sub-files plus two 12-byte directory entries.
    ASSERT_EQ(bytes.size(), 600U + 24U);
    const AnySpcFile file = Parse(bytes);
    ASSERT_EQ(file.subfiles.size(), 2U);
    EXPECT_EQ(*file.subfiles[0].x, (Doubles{400.5, 401.0}));
    EXPECT_EQ(file.subfiles[0].y, (Doubles{10.0, 20.0}));
    EXPECT_EQ(*file.subfiles[1].x, (Doubles{9.5}));
    EXPECT_EQ(file.subfiles[1].y, (Doubles{-1.0}));
    EXPECT_EQ(file.subfiles[1].z, 2.0);
}

// A file larger than the reader's buffer, whose directory names the far sub-file first and then jumps back.
TEST(AnySpcReader, ReadsALargeFileInAnyOrderThatItsDirectoryGives) {
    // 300000 points of X (0.5k) then Y (−k), 4 bytes each. The large sub-file alone takes 32 + 2
    // 400 000 bytes, more than the reader reads at once.
    constexpr std::uint32_t c_large = 300000;
    std::string large = SubHeader(-128, 1, 0, c_large);
    std::string values(8 * std::size_t{c_large}, '\0');
    for (std::uint32_t k = 0; k < c_large; ++k) {
        SetValueAt<float>(values, 4 * k, 0.5F * static_cast<float>(k));
        SetValueAt<float>(values, 4 * (c_large + k), -static_cast<float>(k));
    }
    large += values;
    const std::string small = SubHeader(-128, 0, 0, 1) + Values<float>({3.0F, 4.0F});
    // The small sub-file starts at 2 400 544. The directory follows it 40 bytes later, and fnpts
    // points there.
    const std::uint32_t smallOffset = 512 + static_cast<std::uint32_t>(large.size());
    // Entries of position, size and Z as 32-bit words: first the small sub-file at the far end,
    // then the large one back at 512, with size and Z words of 0.
    const std::string directory = Values<std::uint32_t>({smallOffset, 40, 0, 512, 0, 0});
    const std::string bytes =
        NewHeader(0x80 | 0x40 | 0x04, -128, smallOffset + 40, 0, 0, 2) + large + small + directory;
    const TempFolder folder;
    WriteBytes(folder.Path() / "large.spc", bytes);
    const AnySpcFile file = ReadAnySpc(folder.File("large.spc"));
    ASSERT_EQ(file.subfiles.size(), 2U);
    EXPECT_EQ(*file.subfiles[0].x, (Doubles{3.0}));
    EXPECT_EQ(file.subfiles[0].y, (Doubles{4.0}));
    const AnySpcSubfile& second = file.subfiles[1];
    ASSERT_EQ(second.y.size(), c_large);
    EXPECT_EQ((*second.x)[0], 0.0);
    // The last X is 0.5 × 299999.
    EXPECT_EQ((*second.x)[c_large - 1], 149999.5);
    EXPECT_EQ(second.y[123456], -123456.0);
    EXPECT_EQ(second.y[c_large - 1], -299999.0);
    // Parsing the same bytes in memory must give identical arrays.
    const AnySpcFile inMemory = Parse(bytes);
    EXPECT_EQ(*inMemory.subfiles[1].x, *second.x);
    EXPECT_EQ(inMemory.subfiles[1].y, second.y);
}

// Old-format header of 224 bytes: 2 the exponent as int16, 4 the point count as float, 8 and 12
// the first and last X as floats, 16 and 17 the X and Y unit codes, 18 the year with the Z unit
// code in its top 4 bits, 20 to 23 month, day, hour and minute, 64 the memo.
TEST(AnySpcReader, ReadsTheOldFormatWithItsWordsHighFirst) {
    std::string h(224, '\0');
    SetValueAt<std::uint8_t>(h, 0, 0x04); // TMULTI
    SetValueAt<std::uint8_t>(h, 1, 0x4D);
    SetValueAt<std::int16_t>(h, 2, 16);
    SetValueAt<float>(h, 4, 2.0F);
    SetValueAt<float>(h, 8, 10.0F);
    SetValueAt<float>(h, 12, 20.0F);
    SetValueAt<std::uint8_t>(h, 16, 1);
    SetValueAt<std::uint8_t>(h, 17, 2);
    SetValueAt<std::uint16_t>(h, 18, (5 << 12) | 1992); // Z in minutes, the year
    SetValueAt<std::uint8_t>(h, 20, 5);
    SetValueAt<std::uint8_t>(h, 21, 14);
    SetValueAt<std::uint8_t>(h, 22, 20);
    SetValueAt<std::uint8_t>(h, 23, 19);
    h.replace(64, 3, "old");
    // 0x00010002 stored as 01 00 02 00 and 0xFFFF0000 as FF FF 00 00; 2^(16 − 32) per count.
    const std::string values0("\x01\x00\x02\x00\xFF\xFF\x00\x00", 8);
    const std::string values1("\x00\x00\x00\x80\x02\x00\x00\x00", 8);
    // The first sub-file's exponent 0 takes the header's 16; the second gives its own 17.
    const std::string bytes = h + SubHeader(0, 0, 18.5F) + values0 + SubHeader(17, 1, 21.25F) + values1;
    const AnySpcFile file = Parse(bytes);
    EXPECT_EQ(file.version, 0x4D);
    EXPECT_EQ(file.date, (SpcDate{1992, 5, 14, 20, 19}));
    EXPECT_EQ(file.zUnit.name, "Minutes");
    EXPECT_EQ(file.xUnit.name, "Wavenumber (cm-1)");
    EXPECT_EQ(file.yUnit.name, "Absorbance");
    EXPECT_EQ(file.memo, "old");
    ASSERT_EQ(file.subfiles.size(), 2U);
    EXPECT_EQ(*file.subfiles[0].x, (Doubles{10.0, 20.0}));
    // 0x00010002 = 65538 times 2^-16 gives 1.000030517578125; 0xFFFF0000 is −65536, giving −1.
    EXPECT_EQ(file.subfiles[0].y, (Doubles{1.000030517578125, -1.0}));
    // 0x00008000 and 0x00020000 by 2^(17 − 32).
    EXPECT_EQ(file.subfiles[1].y, (Doubles{1.0, 4.0}));
    EXPECT_EQ(file.subfiles[1].z, 21.25);
}

// Files written by the module's own save path, in each of the three formats, must read back with
// the same values, units, date, memo and custom log line.
TEST(AnySpcReader, ReadsTheModulesOwnFilesInEveryFormat) {
    const TempFolder folder;
    for (const SpectrumFormat format : {SpectrumFormatEvenX, SpectrumFormatOwnX, SpectrumFormatCommonX}) {
        WriteBytes(folder.Path() / "own.spc",
                   MakeSingleFileContent(MakeSpectrum(3), L"2024-03-05_14-07-00-000", format, L"batch 7"));
        const AnySpcFile file = ReadAnySpc(folder.File("own.spc"));
        ASSERT_EQ(file.subfiles.size(), 1U) << format;
        EXPECT_EQ(*file.subfiles[0].x, (Doubles{850.0, 852.5, 855.0})) << format;
        EXPECT_EQ(file.subfiles[0].y, (Doubles{1000.25, 1010.25, 1020.25})) << format;
        EXPECT_EQ(file.subfiles[0].w, 36.5) << format;
        EXPECT_EQ(file.xUnit.name, "Nanometers");
        EXPECT_EQ(file.yUnit.name, "Counts");
        EXPECT_EQ(file.zUnit.name, "Seconds");
        EXPECT_EQ(file.wUnit.name, "Degrees Celsius");
        EXPECT_EQ(file.date, (SpcDate{2024, 3, 5, 14, 7}));
        EXPECT_EQ(file.memo, "sample A");
        EXPECT_NE(file.logText.find("\r\nCUSTOMSPECIFICINFORMATION = batch 7\r\n"), std::string::npos)
            << format;
    }
}

// Known codes map to names; unknown ones become "Other (code N)" and keep their code.
TEST(AnySpcReader, NamesEveryUnitCodeAndGivesOthersANamedOtherUnit) {
    EXPECT_EQ(SpcXzwUnit(1), (SpcAxisUnit{1, "Wavenumber (cm-1)"}));
    EXPECT_EQ(SpcXzwUnit(9), (SpcAxisUnit{9, "Mass (m/z)"}));
    EXPECT_EQ(SpcXzwUnit(255), (SpcAxisUnit{255, "Double interferogram"}));
    EXPECT_EQ(SpcXzwUnit(31), (SpcAxisUnit{31, "Other (code 31)"}));
    EXPECT_EQ(SpcYUnit(10), (SpcAxisUnit{10, "Log(1/R)"}));
    EXPECT_EQ(SpcYUnit(128), (SpcAxisUnit{128, "Transmission"}));
    EXPECT_EQ(SpcYUnit(15), (SpcAxisUnit{15, "Other (code 15)"}));
}

TEST(AnySpcReader, RefusesWhatItCannotReadWithAMessage) {
    std::string bigEndian = NewHeader(0, -128, 1, 0, 0, 1);
    bigEndian[1] = 0x4C;
    std::string notSpc = NewHeader(0, -128, 1, 0, 0, 1);
    notSpc[1] = 0x2A;
    // 4 000 000 000 sub-files of 32 + 4 bytes in a file of 548 bytes: refused before anything is made.
    const std::string manySubfiles =
        NewHeader(0x04, -128, 1, 0, 0, 4000000000U) + SubHeader(-128, 0) + "abcd";
    // 2^31 sub-files of 32 + 4 (2^31 − 8) = 2^33 bytes: 2^64 bytes in all, no wrap to 0 allowed.
    const std::string wrapping = NewHeader(0x04, 8, 2147483640U, 0, 1, 2147483648U) + SubHeader(8, 0);
    // Flags 0x80|0x40 without multi: 12 X bytes at 544, so Y needs 12 bytes at 556, but only 8
    // follow.
    const std::string cutY = NewHeader(0x80 | 0x40, -128, 0, 0, 0, 1) + SubHeader(-128, 0, 0, 3) +
                             Values<float>({1, 2, 3}) + "12345678";
    // Twenty directory entries naming the same 40 bytes: more values than the file of 792 bytes holds.
    std::string overlapping = NewHeader(0x80 | 0x40 | 0x04, -128, 552, 0, 0, 20) + SubHeader(-128, 0, 0, 1) +
                              Values<float>({1.0F, 2.0F});
    // Each entry is position 512, size 40 and Z 0, so all twenty point at the same sub-file.
    for (int i = 0; i < 20; ++i) {
        overlapping += Values<std::uint32_t>({512, 40, 0});
    }
    // Old format (0x4D) whose point count is the float 1.5, not a whole number.
    std::string oldHalfPoints(256, '\0');
    oldHalfPoints[1] = 0x4D;
    SetValueAt<float>(oldHalfPoints, 4, 1.5F);
    const struct {
        const char* what;
        std::string bytes;
        std::wstring expected;
    } cases[] = {
        {"big-endian", bigEndian, L"written big-endian (version byte 0x4C), which is not read"},
        {"other version", notSpc, L"test.spc is no SPC file: its version byte is 0x2A"},
        {"one byte", std::string(1, '\0'), L"cut short: the version byte (1 bytes at offset 1)"},
        {"short main header", std::string("\0\x4B", 2),
         L"cut short: the main header (512 bytes at offset 0)"},
        {"sub-file count", manySubfiles, L"cut short: the sub-files"},
        {"sub-file bytes beyond 64 bits", wrapping, L"cut short: the sub-files (18446744073709551615 bytes"},
        {"Y array", cutY, L"cut short: the Y array of sub-file 0 (12 bytes at offset 556)"},
        {"overlapping directory", overlapping, L"The sub-file directory of test.spc is damaged"},
        {"old format count", oldHalfPoints, L"gives 1.500000 as its number of points"},
    };
    for (const auto& c : cases) {
        // MessageOf captures the text raised while parsing; each expected fragment must appear in
        // it.
        const std::wstring message = MessageOf([&] { Parse(c.bytes); });
        EXPECT_NE(message.find(c.expected), std::wstring::npos)
            << c.what << ": " << Platform::ToUtf8(message);
        // Every message also names the reader's source file as its location.
        EXPECT_NE(message.find(L"anyspcreader.cpp"), std::wstring::npos) << c.what << ": located";
    }
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
