#include "spectrumsources.h"

#include "dax/plugins/quilletspc/spctestsupport.h"
#include "singlefilewriter.h"
#include "support/raised.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace Spctool {
namespace {

using namespace Tavrin::Kyt::QuilletSpc::Testing;
using Tavrin::TestSupport::MessageOf;

using Doubles = std::vector<double>;

// A file that the module refuses for its experiment type (11, Raman): 2 evenly spaced points, float Y.
std::string RamanFile() {
    std::string bytes(512 + 32 + 8, '\0');
    SetValueAt<std::uint8_t>(bytes, 1, 0x4B);
    SetValueAt<std::uint8_t>(bytes, 2, 11);
    SetValueAt<std::int8_t>(bytes, 3, -128);
    SetValueAt<std::uint32_t>(bytes, 4, 2);
    SetValueAt<double>(bytes, 8, 100.0);
    SetValueAt<double>(bytes, 16, 300.0);
    SetValueAt<std::uint32_t>(bytes, 24, 1);
    SetValueAt<std::uint8_t>(bytes, 28, 13);
    SetValueAt<std::int8_t>(bytes, 512 + 1, -128);
    SetValueAt<float>(bytes, 544, 2.5F);
    SetValueAt<float>(bytes, 548, -4.0F);
    return bytes;
}

TEST(SpectrumSources, ReadsAFileOfAnotherKindOnlyWhenAskedAndSaysSo) {
    const TempFolder folder;
    WriteBytes(folder.Path() / "raman.spc", RamanFile());
    const std::string path = (folder.Path() / "raman.spc").string();

    std::ostringstream quiet;
    const std::wstring refused = MessageOf([&] { LoadSpectraForTool(path, false, quiet); });
    EXPECT_NE(refused.find(L"SPCNIR == mainHeader.fexper"), std::wstring::npos);
    EXPECT_EQ(quiet.str(), "");

    std::ostringstream notes;
    const ToolSpectra read = LoadSpectraForTool(path, true, notes);
    EXPECT_EQ(notes.str(), "spctool: load-all refused " + path +
                               " for its kind (SPCNIR == mainHeader.fexper || SPCGEN == mainHeader.fexper); "
                               "read with the reader of every SPC variant\n");
    EXPECT_TRUE(read.spectra.empty());
    const auto curves = CurvesOf(read);
    ASSERT_EQ(curves.size(), 1U);
    EXPECT_EQ(Doubles(curves[0].x.begin(), curves[0].x.end()), (Doubles{100.0, 300.0}));
    EXPECT_EQ(Doubles(curves[0].y.begin(), curves[0].y.end()), (Doubles{2.5, -4.0}));
    EXPECT_EQ(curves[0].xUnit, "Raman shift (cm-1)");
    EXPECT_EQ(curves[0].yUnit, "Arbitrary intensity");
}

TEST(SpectrumSources, LeavesTheModulesOwnFilesToTheModule) {
    const TempFolder folder;
    const std::string path = (folder.Path() / "own.spc").string();
    WriteBytes(path, Tavrin::Kyt::QuilletSpc::MakeSingleFileContent(
                         MakeSpectrum(3), L"2024-03-05_14-07-00-000",
                         Tavrin::Kyt::QuilletSpc::SpectrumFormatCommonX, L""));
    std::ostringstream notes;
    const ToolSpectra read = LoadSpectraForTool(path, true, notes);
    EXPECT_EQ(notes.str(), "");
    EXPECT_FALSE(read.any.has_value());
    ASSERT_EQ(read.spectra.size(), 1U);
    const auto curves = CurvesOf(read);
    ASSERT_EQ(curves.size(), 1U);
    EXPECT_EQ(curves[0].x.size(), 3U);
    EXPECT_EQ(curves[0].xUnit, "Nanometers");
    EXPECT_EQ(curves[0].yUnit, "Counts");
}

} // namespace
} // namespace Spctool
