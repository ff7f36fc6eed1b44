/*
 * Checks SaveSingleFile byte by byte. Save writes each spectrum to out.spc with a fixed time stamp
 * and reads the bytes back. The tests then read main-header fields at fixed offsets, where the X
 * array and sub-header sit in each format, the log block's sizes, text and custom line, and how
 * long texts and out-of-range values are cut to their fields. The last tests show that a refused
 * spectrum, a file that cannot be opened or a write that fails part-way leaves the earlier out.spc
 * as it was, with no other file beside it.
 */
#include "save/singlefilewriter.h"
#include "support/raised.h"

#include "diagnostics/tavrinexception.h"
#include "records/spcrecords.h"
#include "spctestsupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include <cmath>
#include <limits>
#include <string>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

using TestSupport::MessageOf;

using namespace Common;
using namespace Testing;

// The time stamp form that SaveSingleFile accepts. "yesterday" is the refused case.
constexpr const wchar_t* c_timestamp = L"2024-03-05_14-07-00-000";

SaveSpectrumParametersSpc Parameters(SpectrumFormat format) {
    SaveSpectrumParametersSpc parameters;
    parameters.SpectrumFormat = format;
    return parameters;
}

// Always the same file, so each call replaces the one before it.
std::string Save(const TempFolder& folder, const Spectrum& spectrum, SpectrumFormat format,
                 const std::wstring& custom = L"") {
    const auto parameters = Parameters(format);
    SaveSingleFile(folder.File("out.spc"), spectrum, c_timestamp, &parameters, custom);
    return ReadBytes(folder.Path() / "out.spc");
}

TEST(SingleFileWriter, EvenlySpacedFormatWritesHeadersYAndLogBlock) {
    const TempFolder folder;
    const Spectrum spectrum = MakeSpectrum(3);
    const std::string file = Save(folder, spectrum, SpectrumFormatEvenX);

    EXPECT_EQ(ValueAt<std::uint8_t>(file, 0), 0);      // ftflgs
    EXPECT_EQ(ValueAt<std::uint8_t>(file, 1), 0x4B);   // fversn
    EXPECT_EQ(ValueAt<std::uint8_t>(file, 2), SPCNIR); // fexper of Model01
    EXPECT_EQ(ValueAt<std::int8_t>(file, 3), -128);    // fexp
    EXPECT_EQ(ValueAt<std::uint32_t>(file, 4), 3U);    // fnpts
    EXPECT_EQ(ValueAt<double>(file, 8), 850.0);        // ffirst
    EXPECT_EQ(ValueAt<double>(file, 16), 855.0);       // flast
    EXPECT_EQ(ValueAt<std::uint32_t>(file, 24), 1U);   // fnsub
    EXPECT_EQ(ValueAt<std::uint8_t>(file, 28), 3);     // fxtype: nanometres
    EXPECT_EQ(ValueAt<std::uint8_t>(file, 29), 4);     // fytype: counts
    EXPECT_EQ(ValueAt<std::uint8_t>(file, 30), XSECS); // fztype
    // Fixed by the fixed time stamp passed in Save.
    EXPECT_EQ(ValueAt<std::uint32_t>(file, 32), 0x7E832B87U);
    EXPECT_EQ(file.substr(45, 9), std::string("Model01\0\0", 9));
    EXPECT_EQ(file.substr(88, 9), std::string("sample A\0", 9));
    // 556 = 512 for the main header + 32 for the sub-header + 3 floats of 4 bytes.
    EXPECT_EQ(ValueAt<std::uint32_t>(file, 248), 556U); // flogoff
    EXPECT_EQ(ValueAt<std::uint32_t>(file, 316), 1U);   // fwplanes
    EXPECT_EQ(ValueAt<std::uint8_t>(file, 324), 20);    // fwtype

    // The sub-header begins at 512, with its exponent in its second byte.
    EXPECT_EQ(ValueAt<std::int8_t>(file, 513), -128); // subexp
    EXPECT_EQ(ValueAt<std::uint16_t>(file, 514), 0);  // subindx
    EXPECT_EQ(ValueAt<float>(file, 536), 36.5F);      // subwlevel
    // The Y floats begin at 544 = 512 + 32. The first and the third are checked.
    EXPECT_EQ(ValueAt<float>(file, 544), 1000.25F);
    EXPECT_EQ(ValueAt<float>(file, 552), 1020.25F);

    const auto logsizd = ValueAt<std::uint32_t>(file, 556);
    const auto logtxto = ValueAt<std::uint32_t>(file, 564);
    const auto logbins = ValueAt<std::uint32_t>(file, 568);
    // The stored size is the log's data size rounded up to a multiple of 4096.
    EXPECT_EQ(ValueAt<std::uint32_t>(file, 560), (logsizd + 4095U) & ~4095U);
    // The text follows the 64-byte log header and the binary log.
    EXPECT_EQ(logtxto, 64 + logbins);
    EXPECT_EQ(ValueAt<std::int32_t>(file, 556 + 64), 1); // the binary log's version word
    // The file ends where the log's data size ends, counted from the log block's start.
    EXPECT_EQ(file.size(), 556U + logsizd);
    EXPECT_EQ(file.substr(556 + logtxto, 8), "MODEL = ");
    // The text ends with CR LF and a closing zero byte.
    EXPECT_EQ(file.substr(file.size() - 3), std::string("\r\n\0", 3));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.spc"});
}

TEST(SingleFileWriter, ExplicitFormatsPutTheXArrayBehindTheMainHeader) {
    const TempFolder folder;
    const Spectrum spectrum = MakeSpectrum(3);
    const std::string file = Save(folder, spectrum, SpectrumFormatCommonX);
    // TXVALS marks explicit X values. The 3 X floats fill 512 to 523, so the sub-header starts at
    // 524 and its exponent is at 525. Y starts at 524 + 32 = 556, and the log at 556 + 12 = 568.
    EXPECT_EQ(ValueAt<std::uint8_t>(file, 0), TXVALS);
    EXPECT_EQ(ValueAt<std::uint32_t>(file, 248), 568U);
    EXPECT_EQ(ValueAt<float>(file, 512), 850.0F);
    EXPECT_EQ(ValueAt<float>(file, 520), 855.0F);
    EXPECT_EQ(ValueAt<std::int8_t>(file, 524 + 1), -128);
    EXPECT_EQ(ValueAt<float>(file, 556), 1000.25F);
    // For a single spectrum the own-X format gives the same bytes as the common-X format.
    EXPECT_EQ(Save(folder, spectrum, SpectrumFormatOwnX), file);
}

TEST(SingleFileWriter, ASpectrumWithoutAcquisitionParametersHasNoBinaryLog) {
    const TempFolder folder;
    // Without acquisition parameters the binary log has size 0, so the text starts right after the
    // 64-byte log header.
    const std::string file = Save(folder, MakeSpectrum(3, false), SpectrumFormatEvenX);
    EXPECT_EQ(ValueAt<std::uint32_t>(file, 556 + 12), 0U); // logbins
    EXPECT_EQ(ValueAt<std::uint32_t>(file, 556 + 8), 64U); // logtxto
    EXPECT_EQ(file.substr(556 + 64, 8), "MODEL = ");
}

TEST(SingleFileWriter, CustomInformationIsTheLastLine) {
    const TempFolder folder;
    const std::string with = Save(folder, MakeSpectrum(), SpectrumFormatCommonX, L"batch 7");
    // The custom line is followed by a blank line and the closing zero byte.
    EXPECT_EQ(with.substr(with.size() - 40),
              std::string("CUSTOMSPECIFICINFORMATION = batch 7\r\n\r\n\0", 40));
    const std::string without = Save(folder, MakeSpectrum(), SpectrumFormatCommonX);
    EXPECT_EQ(without.find("CUSTOMSPECIFICINFORMATION"), std::string::npos);
    // Without custom text the key is absent, but the file still ends with a blank line and a zero
    // byte.
    EXPECT_EQ(without.substr(without.size() - 5), std::string("\r\n\r\n\0", 5));
}

TEST(SingleFileWriter, HeaderTextsAndValuesAreCutToTheirFields) {
    const TempFolder folder;
    // A 200-character description is cut to 129 characters plus a zero in its 130-byte field at
    // 88.
    Context context(FileTimeOf({2024, 3, 0, 5, 14, 7, 0, 0}), std::wstring(200, L'd'));
    const Spectrum spectrum = Spectrum(YUnitAbsorbance, {1e300, -1e300, 0.5}, context, Description(), nullptr,
                                       nullptr, std::numeric_limits<double>::quiet_NaN());
    const std::string file = Save(folder, spectrum, SpectrumFormatEvenX);
    EXPECT_EQ(file.substr(88, 130), std::string(129, 'd') + '\0');
    // The NaN given to the spectrum reaches the float at 536 as NaN. The values 1e300 and -1e300
    // become plus and minus infinity as floats.
    EXPECT_TRUE(std::isnan(ValueAt<float>(file, 512 + 24)));
    EXPECT_EQ(ValueAt<float>(file, 544), std::numeric_limits<float>::infinity());
    EXPECT_EQ(ValueAt<float>(file, 548), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(ValueAt<std::uint8_t>(file, 29), 2);  // absorbance
    // A spectrum made without X gets fxtype 16.
    EXPECT_EQ(ValueAt<std::uint8_t>(file, 28), 16); // pixels
}

TEST(SingleFileWriter, SavingTwiceKeepsOnlyTheSecondSpectrum) {
    const TempFolder folder;
    const std::string first = Save(folder, MakeSpectrum(3), SpectrumFormatCommonX);
    const std::string second = Save(folder, MakeSpectrum(5), SpectrumFormatCommonX);
    EXPECT_EQ(ValueAt<std::uint32_t>(second, 4), 5U);
    // The 5-point file replaces the 3-point one and is larger, and no other file is left.
    EXPECT_GT(second.size(), first.size());
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.spc"});
}

// Values outside the known X units, Y units and operations, an empty spectrum and a bad time
// stamp. Each must raise its own message.
TEST(SingleFileWriter, RefusedSpectraLeaveTheExistingFileUntouched) {
    const struct {
        const char* what;
        Spectrum spectrum;
        const wchar_t* timestamp;
        const wchar_t* message;
    } cases[] = {
        {"no points", Spectrum(), c_timestamp,
         L"The spectrum has no points; an SPC file needs at least one."},
        {"unknown x unit", MakeSpectrum().WithX(static_cast<XUnit>(5), {1, 2, 3}), c_timestamp,
         L"DaxErrorCode 42000: QuilletSPC - Unknown X unit."},
        {"unknown y unit",
         Spectrum(static_cast<YUnit>(7), {1, 2}, Context(L""), Description(), nullptr, nullptr, 0.0),
         c_timestamp, L"DaxErrorCode 42001: QuilletSPC - Unknown Y unit."},
        {"no time stamp", MakeSpectrum(), L"yesterday", L"'yesterday' is not a time stamp of the form"},
        {"unknown operation", MakeSpectrum().WithOperations({static_cast<Operation>(20)}), c_timestamp,
         L"Unknown operation"},
    };
    const TempFolder folder;
    const std::string before = Save(folder, MakeSpectrum(4), SpectrumFormatCommonX);
    for (const auto& c : cases) {
        const auto parameters = Parameters(SpectrumFormatCommonX);
        const std::wstring message = MessageOf(
            [&] { SaveSingleFile(folder.File("out.spc"), c.spectrum, c.timestamp, &parameters, L""); });
        // Only the start of each message is compared.
        EXPECT_EQ(message.substr(0, std::wstring(c.message).size()), c.message) << c.what;
        // Every refusal leaves the earlier 4-point file byte for byte, with nothing added beside
        // it.
        EXPECT_EQ(ReadBytes(folder.Path() / "out.spc"), before) << c.what;
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.spc"}) << c.what;
    }
}

TEST(SingleFileWriter, AFileThatCannotBeOpenedRaisesTheOutputMessage) {
    const TempFolder folder;
    const auto parameters = Parameters(SpectrumFormatCommonX);
    const std::wstring missingFolder = folder.File("missing/out.spc");
    // A folder that does not exist gives the output message with its cause.
    EXPECT_EQ(
        MessageOf([&] { SaveSingleFile(missingFolder, MakeSpectrum(), c_timestamp, &parameters, L""); }),
        L"DaxErrorCode 42004: QuilletSPC - Cannot open " + missingFolder +
            L" for output.\nCause: No such file or directory (0x80070002)");

    const std::string before = Save(folder, MakeSpectrum(4), SpectrumFormatCommonX);
    // A file nobody may write is refused with Permission denied and keeps its contents.
    std::filesystem::permissions(folder.Path() / "out.spc",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    EXPECT_EQ(MessageOf([&] {
                  SaveSingleFile(folder.File("out.spc"), MakeSpectrum(), c_timestamp, &parameters, L"");
              }),
              L"DaxErrorCode 42004: QuilletSPC - Cannot open " + folder.File("out.spc") +
                  L" for output.\nCause: Permission denied (0x80070005)");
    EXPECT_EQ(ReadBytes(folder.Path() / "out.spc"), before);
}

TEST(SingleFileWriter, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    const TempFolder folder;
    const std::string before = Save(folder, MakeSpectrum(4), SpectrumFormatCommonX);
    // A file size limit makes the write of the larger file fail part-way.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    limited.rlim_cur = 2048;
    // Ignoring SIGXFSZ makes a write past the 2048-byte limit fail with an error instead of ending
    // the process. A 4096-point file is larger than that, since its Y floats alone take 16384
    // bytes.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const auto parameters = Parameters(SpectrumFormatCommonX);
    EXPECT_THROW(SaveSingleFile(folder.File("out.spc"), MakeSpectrum(4096), c_timestamp, &parameters, L""),
                 CTavrinException);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    EXPECT_EQ(ReadBytes(folder.Path() / "out.spc"), before);
    // The old file is unchanged, and nothing written part-way is left in the folder.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.spc"});
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
