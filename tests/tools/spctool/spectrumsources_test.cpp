/*
 * Exercises LoadSpectraForTool on hand-built SPC files: files the module's loader refuses are read
 * by the reader of every SPC variant into ToolSpectra::any, with a note unless strict mode turns
 * the refusal into a UserError, while the module's own files land in ToolSpectra::spectra.
 * RamanFile and UncountedFile write main header, sub-file header and Y values at fixed offsets;
 * PlotSource then turns what was read into curves with axis titles.
 */
#include "plotsource.h"
#include "spectrumsources.h"
#include "usererror.h"

#include "dax/plugins/quilletspc/spctestsupport.h"
#include "save/singlefilewriter.h"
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
    // 512 bytes of main header, 32 of sub-file header, then two 4-byte float Y values.
    std::string bytes(512 + 32 + 8, '\0');
    SetValueAt<std::uint8_t>(bytes, 1, 0x4B);
    SetValueAt<std::uint8_t>(bytes, 2, 11);
    SetValueAt<std::int8_t>(bytes, 3, -128);
    // Offset 4 holds the point count, offsets 8 and 16 the first and last X as doubles; the two
    // points 100 and 300 are the expected X.
    SetValueAt<std::uint32_t>(bytes, 4, 2);
    SetValueAt<double>(bytes, 8, 100.0);
    SetValueAt<double>(bytes, 16, 300.0);
    // Offset 24 is the sub-file count and offset 28 the X unit code, the field that the PlotTitles
    // test varies.
    SetValueAt<std::uint32_t>(bytes, 24, 1);
    SetValueAt<std::uint8_t>(bytes, 28, 13);
    // The sub-file header also carries -128, the same mark as the main header's offset 3, so its Y
    // values are read as floats.
    SetValueAt<std::int8_t>(bytes, 512 + 1, -128);
    // Y values start at 544, right after the 512-byte main header and the 32-byte sub-file header.
    SetValueAt<float>(bytes, 544, 2.5F);
    SetValueAt<float>(bytes, 548, -4.0F);
    return bytes;
}

// One spectrum of 3 evenly spaced points from 10 to 30 in a new-format file that counts no sub-file
// (fnsub 0), as older writers leave it: 512 + 32 + 12 bytes. Integer Y values with the file's exponent 17
// (scaled by 2^(17-32)), or float Y values.
std::string UncountedFile(bool floatY) {
    // Three 4-byte Y values after the two headers: 512 + 32 + 12.
    std::string bytes(512 + 32 + 12, '\0');
    SetValueAt<std::uint8_t>(bytes, 1, 0x4B);
    // Offset 3 is the Y exponent: -128 marks float Y, 17 scales integer Y.
    SetValueAt<std::int8_t>(bytes, 3, floatY ? -128 : 17);
    SetValueAt<std::uint32_t>(bytes, 4, 3);
    SetValueAt<double>(bytes, 8, 10.0);
    SetValueAt<double>(bytes, 16, 30.0);
    SetValueAt<std::uint32_t>(bytes, 24, 0);
    SetValueAt<std::uint8_t>(bytes, 28, 3);
    if (floatY) {
        SetValueAt<std::int8_t>(bytes, 512 + 1, -128);
        SetValueAt<float>(bytes, 544, 2.5F);
        SetValueAt<float>(bytes, 548, -1.0F);
        SetValueAt<float>(bytes, 552, 0.75F);
    } else {
        // 32768, -65536 and 49152 times 2^-15.
        SetValueAt<std::int32_t>(bytes, 544, 32768);
        // 32768 / 32768 gives 1.0, -65536 / 32768 gives -2.0 and 49152 / 32768 gives 1.5, the
        // integer case's expected Y.
        SetValueAt<std::int32_t>(bytes, 548, -65536);
        SetValueAt<std::int32_t>(bytes, 552, 49152);
    }
    return bytes;
}

// In strict mode the refusal becomes a UserError and nothing reaches the notes stream; without it
// the same file is read through the other reader, with one note line.
TEST(SpectrumSources, ReadsAFileOfAnotherKindAndSaysSoUnlessStrict) {
    const TempFolder folder;
    WriteBytes(folder.Path() / "raman.spc", RamanFile());
    const std::string path = (folder.Path() / "raman.spc").string();

    std::ostringstream quiet;
    try {
        LoadSpectraForTool(path, true, quiet);
        FAIL() << "--strict read a file of another kind";
    } catch (const UserError& error) {
        EXPECT_EQ(std::string(error.what()),
                  path + ": is an SPC file of experiment type 11, which the module's loader does not read; "
                         "without --strict the reader of every SPC variant reads it");
        // Detail carries the module loader's own refusal text, beyond the one-line message.
        EXPECT_NE(error.Detail().find("SPCNIR == mainHeader.fexper"), std::string::npos);
    }
    EXPECT_EQ(quiet.str(), "");

    std::ostringstream notes;
    const ToolSpectra read = LoadSpectraForTool(path, false, notes);
    EXPECT_EQ(notes.str(),
              "spctool: " + path +
                  ": an SPC file of experiment type 11; read with the reader of every SPC variant\n");
    // A file read by the other reader leaves spectra empty and fills only any.
    EXPECT_TRUE(read.spectra.empty());
    ASSERT_TRUE(read.any.has_value());
    ASSERT_EQ(read.any->subfiles.size(), 1U);
    EXPECT_EQ(*read.any->subfiles[0].x, (Doubles{100.0, 300.0}));
    EXPECT_EQ(read.any->subfiles[0].y, (Doubles{2.5, -4.0}));
    EXPECT_EQ(read.any->xUnit.name, "Raman shift (cm-1)");
    EXPECT_EQ(read.any->yUnit.name, "Arbitrary intensity");
}

// With fnsub 0 the file still yields one spectrum, both with the integer Y scaled by the exponent
// and with float Y.
TEST(SpectrumSources, AFileThatCountsNoSubfileIsOneSpectrumWithIntegerAndFloatY) {
    const struct {
        bool floatY;
        Doubles y;
    } cases[] = {{false, {1.0, -2.0, 1.5}}, {true, {2.5, -1.0, 0.75}}};
    for (const auto& c : cases) {
        const TempFolder folder;
        const std::string path = (folder.Path() / "uncounted.spc").string();
        WriteBytes(path, UncountedFile(c.floatY));
        std::ostringstream notes;
        const ToolSpectra read = LoadSpectraForTool(path, false, notes);
        ASSERT_TRUE(read.any.has_value()) << c.floatY;
        ASSERT_EQ(read.any->subfiles.size(), 1U) << c.floatY;
        EXPECT_EQ(*read.any->subfiles[0].x, (Doubles{10.0, 20.0, 30.0}));
        EXPECT_EQ(read.any->subfiles[0].y, c.y);
        // The unit name of X code 3 is "Nanometers", while the plot title of the same code is
        // "Wavelength (nm)".
        EXPECT_EQ(read.any->xUnit.name, "Nanometers");
        // Even a file refused only for counting no sub-file gets the note that the other reader
        // read it.
        EXPECT_NE(notes.str().find("read with the reader of every SPC variant"), std::string::npos);
    }
}

TEST(SpectrumSources, PlotTitlesOfTheXUnitCodesOfFilesOfAnotherKind) {
    // The titles of the codes: 1 wavenumbers, 2 micrometres, 3 nanometres, 4 seconds, 9 mass, 13 Raman
    // shift, 16 diode (pixel) numbers.
    const struct {
        std::uint8_t code;
        const char* title;
    } cases[] = {{1, "Wavenumber (cm-1)"}, {2, "Micrometers"},         {3, "Wavelength (nm)"}, {4, "Seconds"},
                 {9, "Mass (m/z)"},        {13, "Raman shift (cm-1)"}, {16, "Pixel"}};
    for (const auto& c : cases) {
        const TempFolder folder;
        std::string bytes = UncountedFile(false);
        // Setting the sub-file count to 1 leaves offset 28 as the only field that changes between
        // cases.
        SetValueAt<std::uint32_t>(bytes, 24, 1);
        SetValueAt<std::uint8_t>(bytes, 28, c.code);
        const std::string path = (folder.Path() / "code.spc").string();
        WriteBytes(path, bytes);
        std::ostringstream notes;
        // PlotSource builds its curves from the ToolSpectra, and the X axis label is the title
        // mapped from the unit code.
        const PlotSource source{LoadSpectraForTool(path, false, notes)};
        const auto curves = source.Curves();
        ASSERT_EQ(curves.size(), 1U) << int{c.code};
        EXPECT_EQ(curves[0].xAxis.label, c.title) << int{c.code};
    }
}

// A file written by the module's own writer is taken by its loader even in strict mode: no note,
// nothing in any, and the model's units kept.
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
    EXPECT_EQ(read.spectra[0].X().size(), 3U);
    EXPECT_EQ(read.spectra[0].XUnit(), Tavrin::Kyt::Common::XUnitNanometers);
    EXPECT_EQ(read.spectra[0].YUnit(), Tavrin::Kyt::Common::YUnitCounts);
}

} // namespace
} // namespace Spctool
