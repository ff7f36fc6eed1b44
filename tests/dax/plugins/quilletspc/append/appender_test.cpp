/*
 * Tests Append, which grows an SPC file already saved by SaveFirst by one sub-file of a new
 * spectrum. Most tests read the file's bytes after each append and check the main header fields
 * changed, the sub-file headers and values, the sub-file directory and the log block moved to the
 * end. HeaderWith predicts the expected 512-byte header from the original and the changed fields.
 * The remaining tests damage, patch or protect the file and expect a message naming the failed
 * condition, with the file byte for byte as before.
 */
#include "append/appender.h"

#include "appendtestsupport.h"
#include "platform/unicode.h"
#include "records/spcrecords.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

using namespace Common;
using namespace Testing;

// The parameters outlive the call, since Append gets only their address.
void AppendTo(const std::wstring& fileName, const Spectrum& spectrum, SpectrumFormat format) {
    const auto parameters = Parameters(format);
    Append(fileName, spectrum, &parameters);
}

// The first 512 bytes of before with the fields that an append changes set as given.
std::string HeaderWith(const std::string& before, std::uint8_t ftflgs, std::uint32_t fnpts,
                       std::uint32_t fnsub, std::uint32_t flogoff) {
    // Offsets changed by an append: 0 ftflgs, 4 fnpts, 24 fnsub, 248 flogoff. All other header
    // bytes must stay as saved.
    std::string header = before.substr(0, SpcMainHeader::c_size);
    SetValueAt(header, 0, ftflgs);
    SetValueAt(header, 4, fnpts);
    SetValueAt(header, 24, fnsub);
    SetValueAt(header, 248, flogoff);
    return header;
}

// The saved file is the header, a 32-byte sub-file header and 12 Y bytes, with the log block at
// 556. The new sub-file takes 556 to 600, and the log block moves to 600. Flags 0x14 mark several
// ordered sub-files.
TEST(Append, EvenlySpacedFormatAddsASubfileWhereTheLogBlockWas) {
    const TempFolder folder;
    const std::wstring name = folder.File("a.spc");
    const std::string before = SaveFirst(name, SpectrumFormatEvenX);
    AppendTo(name, SpectrumAfter(10), SpectrumFormatEvenX);
    const std::string after = ReadBytes(name);

    EXPECT_EQ(after.substr(0, 512), HeaderWith(before, 0x14, 3, 2, 600));
    // The first sub-file, 32 + 12 bytes, is untouched.
    EXPECT_EQ(after.substr(512, 44), before.substr(512, 44));
    const auto added = RecordAt<SpcSubfileHeader>(after, 556);
    EXPECT_EQ(added.subexp, -128);
    EXPECT_EQ(added.subindx, 1);
    EXPECT_EQ(added.subtime, 10.0F);
    EXPECT_EQ(added.subnext, 10.0F);
    EXPECT_EQ(added.subnpts, 0U);
    EXPECT_EQ(added.subwlevel, 21.5F);
    // The new Y floats start at 556 + 32 = 588; the third one is at 596.
    EXPECT_EQ(ValueAt<float>(after, 588), 1.0F);
    EXPECT_EQ(ValueAt<float>(after, 596), 3.0F);
    EXPECT_EQ(after.substr(600), LogBlockOf(before));
}

// With a common X the 12 X bytes sit at 512 and the first sub-file at 524. Each append adds 44
// bytes at 568 and then 612, so the log block ends up at 656. Flags 0x94 add 0x80, the X-array
// flag.
TEST(Append, CommonXFormatKeepsTheXArrayAndGrowsBehindIt) {
    const TempFolder folder;
    const std::wstring name = folder.File("a.spc");
    const std::string before = SaveFirst(name, SpectrumFormatCommonX);
    AppendTo(name, SpectrumAfter(10), SpectrumFormatCommonX);
    AppendTo(name, SpectrumAfter(20), SpectrumFormatCommonX);
    const std::string after = ReadBytes(name);

    EXPECT_EQ(after.substr(0, 512), HeaderWith(before, 0x94, 3, 3, 656));
    EXPECT_EQ(after.substr(512, 56), before.substr(512, 56));
    EXPECT_EQ(RecordAt<SpcSubfileHeader>(after, 568).subindx, 1);
    EXPECT_EQ(RecordAt<SpcSubfileHeader>(after, 612).subindx, 2);
    EXPECT_EQ(RecordAt<SpcSubfileHeader>(after, 612).subtime, 20.0F);
    // The first Y of sub-file 2 lies at 612 + 32.
    EXPECT_EQ(ValueAt<float>(after, 644), 1.0F);
    EXPECT_EQ(after.substr(656), LogBlockOf(before));
}

// Converting to own X makes every sub-file 32 + 12 X + 12 Y = 56 bytes, at 512 and 568. The
// directory follows at 624 with two 12-byte entries, and the log block at 648. Flags 0xD4 add
// 0x40, sub-files with their own X; fnpts now holds the directory offset.
TEST(Append, OwnXFormatConvertsACommonXFileAndKeepsADirectory) {
    const TempFolder folder;
    const std::wstring name = folder.File("a.spc");
    const std::string before = SaveFirst(name, SpectrumFormatCommonX);
    AppendTo(name, SpectrumAfter(10), SpectrumFormatOwnX);
    const std::string converted = ReadBytes(name);

    EXPECT_EQ(converted.substr(0, 512), HeaderWith(before, 0xD4, 624, 2, 648));
    const auto first = RecordAt<SpcSubfileHeader>(converted, 512);
    EXPECT_EQ(ValueAt<std::uint32_t>(converted, 512 + 16), 3U); // subnpts, laid out by hand
    EXPECT_EQ(ValueAt<std::uint32_t>(converted, 512 + 20), 0U); // subscan
    EXPECT_EQ(first.subexp, -128);
    EXPECT_EQ(first.subwlevel, 36.5F);
    EXPECT_EQ(converted.substr(544, 12), before.substr(512, 12)); // the X floats, now behind the header
    EXPECT_EQ(converted.substr(556, 12), before.substr(556, 12)); // the Y floats, where they were
    const auto second = RecordAt<SpcSubfileHeader>(converted, 568);
    EXPECT_EQ(second.subindx, 1);
    EXPECT_EQ(ValueAt<std::uint32_t>(converted, 568 + 16), 3U);
    EXPECT_EQ(ValueAt<std::uint32_t>(converted, 568 + 20), 0U);
    EXPECT_EQ(second.subtime, 10.0F);
    // The second sub-file's X starts at 568 + 32; its last X is at 608, and its Y starts at 612.
    EXPECT_EQ(ValueAt<float>(converted, 600), 850.0F);
    EXPECT_EQ(ValueAt<float>(converted, 608), 855.0F);
    EXPECT_EQ(ValueAt<float>(converted, 612), 1.0F);
    const auto entry0 = RecordAt<SpcSubfileDirectoryEntry>(converted, 624);
    const auto entry1 = RecordAt<SpcSubfileDirectoryEntry>(converted, 636);
    EXPECT_EQ(std::tuple(entry0.ssfposn, entry0.ssfsize, entry0.ssftime), std::tuple(512U, 56U, 0.0F));
    EXPECT_EQ(std::tuple(entry1.ssfposn, entry1.ssfsize, entry1.ssftime), std::tuple(568U, 56U, 10.0F));
    EXPECT_EQ(converted.substr(648), LogBlockOf(before));

    // Every sub-file has its own X, so the number of points may differ; the new one takes the old directory's
    // place and the directory moves behind it.
    AppendTo(name, SpectrumAfter(20, 5), SpectrumFormatOwnX);
    const std::string after = ReadBytes(name);
    // A 5-point sub-file takes 32 + 20 + 20 = 72 bytes at 624. The directory, now three entries,
    // moves to 696, and the log block to 732.
    EXPECT_EQ(after.substr(0, 512), HeaderWith(before, 0xD4, 696, 3, 732));
    EXPECT_EQ(after.substr(512, 112), converted.substr(512, 112));
    EXPECT_EQ(ValueAt<std::uint32_t>(after, 624 + 16), 5U);
    // X[4] lies at 656 + 16 and Y[4] at 676 + 16.
    EXPECT_EQ(ValueAt<float>(after, 656 + 16), 860.0F);
    EXPECT_EQ(ValueAt<float>(after, 676 + 16), 5.0F);
    EXPECT_EQ(after.substr(696, 24), converted.substr(624, 24));
    const auto entry2 = RecordAt<SpcSubfileDirectoryEntry>(after, 720);
    EXPECT_EQ(std::tuple(entry2.ssfposn, entry2.ssfsize, entry2.ssftime), std::tuple(624U, 72U, 20.0F));
    EXPECT_EQ(after.substr(732), LogBlockOf(before));
}

TEST(Append, OwnXFormatBuildsTheDirectoryOfAFileThatHasNone) {
    const TempFolder folder;
    const std::wstring name = folder.File("a.spc");
    SaveFirst(name, SpectrumFormatCommonX);
    AppendTo(name, SpectrumAfter(10), SpectrumFormatOwnX);
    // The same two sub-files without directory: fnpts 0, the log block right behind them.
    const std::string withDirectory = ReadBytes(name);
    std::string without = withDirectory.substr(0, 624) + withDirectory.substr(648);
    SetValueAt<std::uint32_t>(without, 4, 0);
    SetValueAt<std::uint32_t>(without, 248, 624);
    WriteBytes(folder.Path() / "a.spc", without);

    AppendTo(name, SpectrumAfter(20), SpectrumFormatOwnX);
    const std::string after = ReadBytes(name);
    // The third sub-file takes 624 to 680, and a directory of three entries is rebuilt there,
    // putting the log block at 716.
    EXPECT_EQ(ValueAt<std::uint32_t>(after, 4), 680U);
    EXPECT_EQ(ValueAt<std::uint32_t>(after, 248), 716U);
    EXPECT_EQ(after.substr(680, 24), withDirectory.substr(624, 24));
    const auto entry2 = RecordAt<SpcSubfileDirectoryEntry>(after, 704);
    EXPECT_EQ(std::tuple(entry2.ssfposn, entry2.ssfsize, entry2.ssftime), std::tuple(624U, 56U, 20.0F));
    EXPECT_EQ(after.substr(716), withDirectory.substr(648));
}

TEST(Append, OrderFlagsFollowTheZTimes) {
    const struct {
        std::vector<double> seconds;
        std::uint8_t orderFlags;
    } cases[] = {
        // 0x14: several sub-files, ordered; 0x0C: several sub-files, in random order.
        {{10, 20}, 0x14},   {{10, 5}, 0x0C}, {{10, 5, 30}, 0x0C}, // once in no order, always
        {{-10, -20}, 0x14},                                       // descending is an order too
        {{-10, 5}, 0x0C},   {{0, -5}, 0x14},                      // equal first and last keep the flags
    };
    for (const SpectrumFormat format : {SpectrumFormatEvenX, SpectrumFormatOwnX, SpectrumFormatCommonX}) {
        for (const auto& c : cases) {
            const TempFolder folder;
            const std::wstring name = folder.File("a.spc");
            SaveFirst(name, format);
            for (const double seconds : c.seconds) {
                AppendTo(name, SpectrumAfter(seconds), format);
            }
            const auto flags = ValueAt<std::uint8_t>(ReadBytes(name), 0);
            // 0x1C masks TMULTI (0x04), the random-order flag (0x08) and the ordered flag (0x10).
            EXPECT_EQ(flags & 0x1C, c.orderFlags) << "format " << format << ", last Z " << c.seconds.back();
        }
    }
}

TEST(Append, ZTimeCountsFromTheFirstSpectrumOrElseFromTheSaveDate) {
    const struct {
        bool binaryLog;
        std::uint32_t fdate; // 0: as saved
        double seconds;
        float z;
    } cases[] = {
        {true, 0, 10, 10.0F},
        {true, 0, -2.5, -2.5F},
        // Without binary log the reference is the save date, 14:07:00, and the first spectrum's stamp is
        // 14:07:30.250.
        {false, 0, 10, 40.25F},
        // A date that no calendar has counts as file time 0.
        {false, 0x7E8D2B87, 0,
         static_cast<float>(Platform::ToUInt64(MakeSpectrum().Context().Timestamp) / 1e7)},
    };
    for (const auto& c : cases) {
        const TempFolder folder;
        const std::wstring name = folder.File("a.spc");
        std::string bytes = SaveFirst(name, SpectrumFormatEvenX, MakeSpectrum(3, c.binaryLog));
        if (c.fdate != 0) {
            // Offset 32 holds fdate.
            SetValueAt(bytes, 32, c.fdate);
            WriteBytes(folder.Path() / "a.spc", bytes);
        }
        AppendTo(name, SpectrumAfter(c.seconds), SpectrumFormatEvenX);
        EXPECT_EQ(RecordAt<SpcSubfileHeader>(ReadBytes(name), 556).subtime, c.z) << c.seconds;
    }
}

TEST(Append, XEndsWithinHalfAStepOfTheFileAreAccepted) {
    for (const double shift : {1.2, -1.2}) {
        for (const std::size_t field : {8U, 16U}) {
            const TempFolder folder;
            const std::wstring name = folder.File("a.spc");
            std::string bytes = SaveFirst(name, SpectrumFormatEvenX);
            SetValueAt(bytes, field, ValueAt<double>(bytes, field) + shift);
            WriteBytes(folder.Path() / "a.spc", bytes);
            AppendTo(name, SpectrumAfter(1), SpectrumFormatEvenX);
            EXPECT_EQ(ValueAt<std::uint32_t>(ReadBytes(name), 24), 2U);
        }
    }
}

TEST(Append, TransmittanceFilesCanBeGrown) {
    const TempFolder folder;
    const std::wstring name = folder.File("a.spc");
    const Spectrum first = MakeSpectrum();
    SaveFirst(name, SpectrumFormatEvenX,
              Spectrum(YUnitTransmittance, first.Y(), first.Context(), first.SpectrometerDescription(),
                       first.SpectrometerProperties(), first.AcquisitionParameters(), 36.5)
                  .WithX(first.XUnit(), first.X()));
    AppendTo(name, SpectrumAfter(1, 3, 0.5, YUnitTransmittance), SpectrumFormatEvenX);
    const std::string after = ReadBytes(name);
    // Y unit code 128 is Transmission.
    EXPECT_EQ(ValueAt<std::uint8_t>(after, 29), 128);
    EXPECT_EQ(ValueAt<std::uint32_t>(after, 24), 2U);
}

TEST(Append, AFormatOutsideTheThreeAppendsWithoutXAndSkipsTheFlagTests) {
    const TempFolder folder;
    const std::wstring name = folder.File("a.spc");
    const std::string before = SaveFirst(name, SpectrumFormatEvenX);
    // Format 7 is appended just like the evenly spaced format: the header matches the one expected
    // there.
    AppendTo(name, SpectrumAfter(1), static_cast<SpectrumFormat>(7));
    const std::string after = ReadBytes(name);
    EXPECT_EQ(after.substr(0, 512), HeaderWith(before, 0x14, 3, 2, 600));

    // A file whose sub-files have their own X arrays would be broken by a sub-file without one, even by
    // one whose number of points happens to match the directory offset in fnpts.
    const std::wstring own = folder.File("own.spc");
    SaveFirst(own, SpectrumFormatCommonX);
    AppendTo(own, SpectrumAfter(1), SpectrumFormatOwnX);
    const std::string grown = ReadBytes(own);
    const std::uint32_t directoryOffset = ValueAt<std::uint32_t>(grown, 4);
    // As many points as the directory offset in fnpts, spread evenly from 850 to 855.
    std::vector<double> x(directoryOffset);
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = 850.0 + 5.0 * static_cast<double>(i) / static_cast<double>(x.size() - 1);
    }
    const Spectrum matching = SpectrumAfter(2, x.size()).WithX(XUnitNanometers, x);
    EXPECT_NE(MessageOf([&] {
                  AppendTo(own, matching, static_cast<SpectrumFormat>(7));
              }).find(L"'!(mainHeader.ftflgs & TXYXYS)'"),
              std::wstring::npos);
    // The refused append must leave every byte as it was.
    EXPECT_EQ(ReadBytes(own), grown);
}

// A first file in a format, grown by some appends, then changed by a patch.
struct Fixture {
    // The format the first file is saved in.
    SpectrumFormat saved = SpectrumFormatEvenX;
    // How many spectra are appended before the patch.
    std::size_t appends = 0;
    // Changes the saved bytes in place; by default it changes nothing.
    std::function<void(std::string&)> patch = [](std::string&) {};
};

TEST(Append, RefusedAppendsNameTheFailedConditionAndLeaveTheFileAsItWas) {
    const auto setByte = [](std::size_t offset, std::uint8_t value) {
        return [=](std::string& bytes) { SetValueAt(bytes, offset, value); };
    };
    const auto setWord = [](std::size_t offset, std::uint32_t value) {
        return [=](std::string& bytes) { SetValueAt(bytes, offset, value); };
    };
    const auto shiftX = [](std::size_t offset, double by) {
        return [=](std::string& bytes) { SetValueAt(bytes, offset, ValueAt<double>(bytes, offset) + by); };
    };
    // Writes a word at an offset counted from the log block, whose position is read from flogoff
    // at 248.
    const auto atLogBlock = [](std::size_t offset, std::uint32_t value) {
        return [=](std::string& bytes) {
            SetValueAt(bytes, ValueAt<std::uint32_t>(bytes, 248) + offset, value);
        };
    };
    // A binary log that claims extra bytes more than its block holds.
    const auto binaryLogBeyondBlock = [](std::uint32_t extra) {
        return [=](std::string& bytes) {
            const std::size_t log = ValueAt<std::uint32_t>(bytes, 248);
            // logbins at +12 becomes logsizd − 64 + extra, so 64 header bytes plus the bins exceed
            // the block by extra. With 0xFFFF0000 that sum would wrap in 32 bits, which the
            // condition's 64-bit arithmetic avoids.
            SetValueAt(bytes, log + 12, ValueAt<std::uint32_t>(bytes, log) - 64 + extra);
        };
    };
    // All X equal gives a step of 0, so no first X can lie within half of it.
    const Spectrum flat = SpectrumAfter(1).WithX(XUnitNanometers, {850, 850, 850});
    // Each case names the condition text expected in the message. For example, fnsub 65536 exceeds
    // a WORD, version byte 0x4D is not 0x4B, and atLogBlock(4, 8192) sets a logsizm that no longer
    // matches logsizd rounded up to 4096.
    const struct {
        Fixture file;
        SpectrumFormat format;
        Spectrum spectrum;
        std::wstring condition;
    } cases[] = {
        {{SpectrumFormatEvenX, 1, setWord(24, 65536)},
         SpectrumFormatEvenX,
         SpectrumAfter(1),
         L"mainHeader.fnsub <= numeric_limits<WORD>::max()"},
        {{SpectrumFormatEvenX, 0, setByte(0, TMULTI)},
         SpectrumFormatEvenX,
         SpectrumAfter(1),
         L"mainHeader.fnsub > 1"},
        {{SpectrumFormatEvenX, 0, setWord(24, 2)},
         SpectrumFormatEvenX,
         SpectrumAfter(1),
         L"mainHeader.fnsub == 1"},
        {{SpectrumFormatEvenX, 0, setByte(1, 0x4D)},
         SpectrumFormatEvenX,
         SpectrumAfter(1),
         L"mainHeader.fversn == 0x4B"},
        {{SpectrumFormatEvenX, 0, setByte(3, 0)},
         SpectrumFormatEvenX,
         SpectrumAfter(1),
         L"mainHeader.fexp == -128"},
        {{}, SpectrumFormatEvenX, SpectrumAfter(1, 4), L"mainHeader.fnpts == count"},
        {{SpectrumFormatCommonX}, SpectrumFormatCommonX, SpectrumAfter(1, 2), L"mainHeader.fnpts == count"},
        {{SpectrumFormatEvenX, 0, shiftX(8, 1.25)},
         SpectrumFormatEvenX,
         SpectrumAfter(1),
         L"fabs(mainHeader.ffirst - spectrum.X[0]) < res / 2"},
        {{SpectrumFormatEvenX, 0, shiftX(16, -1.25)},
         SpectrumFormatEvenX,
         SpectrumAfter(1),
         L"fabs(mainHeader.flast - spectrum.X[count - 1]) < res / 2"},
        {{}, SpectrumFormatEvenX, flat, L"fabs(mainHeader.ffirst - spectrum.X[0]) < res / 2"},
        {{SpectrumFormatEvenX, 0, setByte(28, 1)},
         SpectrumFormatEvenX,
         SpectrumAfter(1),
         L"mainHeader.fxtype == XUnitToXType(spectrum.XUnit)"},
        {{},
         SpectrumFormatEvenX,
         SpectrumAfter(1, 3, 1.0, YUnitAbsorbance),
         L"mainHeader.fytype == YUnitToYType(spectrum.YUnit)"},
        {{SpectrumFormatEvenX, 0, setByte(30, 0)},
         SpectrumFormatEvenX,
         SpectrumAfter(1),
         L"mainHeader.fztype == XSECS"},
        {{SpectrumFormatCommonX}, SpectrumFormatEvenX, SpectrumAfter(1), L"!(mainHeader.ftflgs & TXVALS)"},
        {{SpectrumFormatEvenX},
         SpectrumFormatCommonX,
         SpectrumAfter(1),
         L"(mainHeader.ftflgs & TXVALS) && !(mainHeader.ftflgs & TXYXYS)"},
        {{SpectrumFormatCommonX, 1},
         SpectrumFormatOwnX,
         SpectrumAfter(2),
         L"(mainHeader.ftflgs & TXVALS) && ((mainHeader.ftflgs & TXYXYS) || !(mainHeader.ftflgs & TMULTI))"},
        {{SpectrumFormatEvenX},
         SpectrumFormatOwnX,
         SpectrumAfter(1),
         L"(mainHeader.ftflgs & TXVALS) && ((mainHeader.ftflgs & TXYXYS) || !(mainHeader.ftflgs & TMULTI))"},
        {{SpectrumFormatEvenX, 0, setWord(316, 2)},
         SpectrumFormatEvenX,
         SpectrumAfter(1),
         L"mainHeader.fwplanes == 0 || mainHeader.fwplanes == 1"},
        {{SpectrumFormatEvenX, 0, [](std::string& bytes) { SetValueAt(bytes, 320, 0.5F); }},
         SpectrumFormatEvenX,
         SpectrumAfter(1),
         L"mainHeader.fwinc == 0"},
        {{SpectrumFormatEvenX, 1, atLogBlock(4, 8192)},
         SpectrumFormatEvenX,
         SpectrumAfter(1),
         L"logHeader.logsizm == ((logHeader.logsizd + 4095) & ~4095)"},
        {{SpectrumFormatEvenX, 0, atLogBlock(64, 2)},
         SpectrumFormatEvenX,
         SpectrumAfter(1),
         L"version > 0 && version <= QuilletSpcImpl::m_currentVersionBinaryLog"},
        {{SpectrumFormatEvenX, 0, binaryLogBeyondBlock(1)},
         SpectrumFormatEvenX,
         SpectrumAfter(1),
         L"logHeader.logsizd >= SpcLogBlockHeader::c_size + std::uint64_t{logHeader.logbins} && logOffset + "
         L"logHeader.logsizd <= file.Size()"},
        {{SpectrumFormatEvenX, 0, binaryLogBeyondBlock(0xFFFF0000)},
         SpectrumFormatEvenX,
         SpectrumAfter(1),
         L"logHeader.logsizd >= SpcLogBlockHeader::c_size + std::uint64_t{logHeader.logbins} && logOffset + "
         L"logHeader.logsizd <= file.Size()"},
    };
    // For each case: save, append, patch, write back, attempt the append, and compare both the
    // message and the bytes.
    for (const auto& c : cases) {
        const TempFolder folder;
        const std::wstring name = folder.File("a.spc");
        SaveFirst(name, c.file.saved);
        for (std::size_t i = 0; i < c.file.appends; ++i) {
            AppendTo(name, SpectrumAfter(static_cast<double>(i)), c.file.saved);
        }
        std::string bytes = ReadBytes(name);
        c.file.patch(bytes);
        WriteBytes(folder.Path() / "a.spc", bytes);

        const std::wstring message = MessageOf([&] { AppendTo(name, c.spectrum, c.format); });
        // Conditions appear between single quotes in the message.
        EXPECT_NE(message.find(L"'" + c.condition + L"'"), std::wstring::npos) << message;
        EXPECT_EQ(ReadBytes(name), bytes) << Platform::ToUtf8(c.condition);
    }
}

TEST(Append, AFailedCheckNamesAppend) {
    const TempFolder folder;
    const std::wstring name = folder.File("a.spc");
    SaveFirst(name, SpectrumFormatCommonX);
    const std::wstring message = MessageOf([&] { AppendTo(name, SpectrumAfter(1), SpectrumFormatEvenX); });
    // The message names Append as the function whose check failed.
    EXPECT_NE(message.find(L"Function: 'Tavrin::Kyt::QuilletSpc::Append()'"), std::wstring::npos) << message;
}

TEST(Append, AMissingOrReadOnlyFileIsRefused) {
    const TempFolder folder;
    EXPECT_NE(MessageOf([&] {
                  AppendTo(folder.File("missing.spc"), SpectrumAfter(1), SpectrumFormatEvenX);
              }).find(L"'PathFileExists(name.c_str())'"),
              std::wstring::npos);
    // Refusing a missing file must not create it.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{});

    const std::wstring name = folder.File("a.spc");
    const std::string before = SaveFirst(name, SpectrumFormatEvenX);
    ::chmod((folder.Path() / "a.spc").c_str(), 0444);
    // A read-only file gives the open error with its cause, and no condition text.
    EXPECT_EQ(MessageOf([&] { AppendTo(name, SpectrumAfter(1), SpectrumFormatEvenX); }),
              L"DaxErrorCode 42004: QuilletSPC - Cannot open " + name +
                  L" for output.\nCause: Permission denied (0x80070005)");
    EXPECT_EQ(ReadBytes(name), before);
}

TEST(Append, ASpectrumWithoutPointsIsRefused) {
    const TempFolder folder;
    const std::wstring name = folder.File("a.spc");
    const std::string before = SaveFirst(name, SpectrumFormatCommonX);
    // Zero points is refused with a message of its own.
    EXPECT_NE(MessageOf([&] { AppendTo(name, SpectrumAfter(1, 0), SpectrumFormatOwnX); }).find(L"no points"),
              std::wstring::npos);
    EXPECT_EQ(ReadBytes(name), before);
}

// Files that end early, whose log block does not lie where their sub-files end, or that go on behind it
// are refused: an append would write over their data or behind a gap.
TEST(Append, DamagedFilesAreRefusedBeforeAnythingIsWritten) {
    const TempFolder folder;
    const std::wstring name = folder.File("a.spc");
    for (const SpectrumFormat format : {SpectrumFormatEvenX, SpectrumFormatCommonX, SpectrumFormatOwnX}) {
        const SpectrumFormat saved =
            format == SpectrumFormatEvenX ? SpectrumFormatEvenX : SpectrumFormatCommonX;
        SaveFirst(name, saved);
        AppendTo(name, SpectrumAfter(1), format);
        const std::string whole = ReadBytes(name);
        const std::size_t logOffset = ValueAt<std::uint32_t>(whole, 248);
        // The log text starts at the log block's offset plus the word at +8.
        const std::size_t logText = logOffset + ValueAt<std::uint32_t>(whole, logOffset + 8);
        // Cut points at every boundary: the main header, the log block, its 64-byte header and its
        // text, plus one byte short of the whole file.
        std::set<std::size_t> lengths{0,
                                      511,
                                      512,
                                      513,
                                      logOffset - 1,
                                      logOffset,
                                      logOffset + 63,
                                      logOffset + 64,
                                      logText - 1,
                                      logText,
                                      whole.size() - 1};
        // Cuts every 61 bytes cover the lengths in between.
        for (std::size_t length = 0; length < whole.size(); length += 61) {
            lengths.insert(length);
        }
        for (const std::size_t length : lengths) {
            const std::string cut = whole.substr(0, length);
            WriteBytes(folder.Path() / "a.spc", cut);
            EXPECT_FALSE(MessageOf([&] { AppendTo(name, SpectrumAfter(2), format); }).empty())
                << "format " << format << ", cut at " << length;
            // ASSERT, not EXPECT: a file changed by a refused append would spoil every later cut.
            ASSERT_EQ(ReadBytes(name), cut) << "format " << format << ", cut at " << length;
        }
        std::string misplaced = whole;
        // A log offset 4 bytes early no longer lies where the sub-files end.
        SetValueAt(misplaced, 248, ValueAt<std::uint32_t>(whole, 248) - 4);
        WriteBytes(folder.Path() / "a.spc", misplaced);
        EXPECT_NE(MessageOf([&] { AppendTo(name, SpectrumAfter(2), format); }).find(L"damaged"),
                  std::wstring::npos);
        EXPECT_EQ(ReadBytes(name), misplaced);

        // Bytes behind the log block belong to someone: the new data would be written over them.
        const std::string followed = whole + std::string(100, 'z');
        WriteBytes(folder.Path() / "a.spc", followed);
        EXPECT_NE(MessageOf([&] {
                      AppendTo(name, SpectrumAfter(2), format);
                  }).find(L"does not end with its log block"),
                  std::wstring::npos);
        EXPECT_EQ(ReadBytes(name), followed);
    }
}

TEST(Append, ForeignFilesAreRefusedBeforeAnythingIsWritten) {
    // QUILLET_FOREIGN_DATA names a folder of SPC files written by other programs. Each copy must
    // be refused in every format and left as it was.
    const std::filesystem::path foreign = QUILLET_FOREIGN_DATA;
    ASSERT_TRUE(std::filesystem::is_directory(foreign)) << foreign;
    const TempFolder folder;
    for (const auto& entry : std::filesystem::directory_iterator(foreign)) {
        const std::string bytes = ReadBytes(entry.path());
        const std::filesystem::path copy = folder.Path() / entry.path().filename();
        WriteBytes(copy, bytes);
        for (const SpectrumFormat format : {SpectrumFormatEvenX, SpectrumFormatOwnX, SpectrumFormatCommonX}) {
            EXPECT_FALSE(MessageOf([&] { AppendTo(copy.wstring(), SpectrumAfter(1), format); }).empty())
                << entry.path();
            EXPECT_EQ(ReadBytes(copy), bytes) << entry.path();
        }
    }
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
