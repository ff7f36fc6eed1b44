/*
 * Tests the text forms of spectra and the unit-name parsing of the tool. JSON goes through
 * SpectrumToJson, FormatSpectrumJson and SpectrumFromJson and must round-trip exactly, with null
 * standing for an absent descriptor or NaN; CSV goes through SpectraFromCsv in several dialects,
 * with units from the header or from CsvUnits. Malformed input raises InputError with a reason
 * under a fixed prefix, while file readers and unit options raise UserError naming the file or
 * option. The last test checks the summary form of WriteSpectra on the Y range and on signed
 * zeros.
 */
#include "inputerror.h"
#include "spectraoutput.h"
#include "spectrumtext.h"
#include "unitnames.h"
#include "usererror.h"

#include "dax/plugins/quilletspc/spctestsupport.h"
#include "platform/unicode.h"
#include "resamplingparameters.h"
#include "support/raised.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace Spctool {
namespace {

using namespace Tavrin::Kyt::Common;
using Tavrin::Kyt::QuilletSpc::Testing::Description;
using Tavrin::Kyt::QuilletSpc::Testing::MakeSpectrum;
using Tavrin::Kyt::QuilletSpc::Testing::TempFolder;
using Tavrin::TestSupport::MessageOf;

// Quiet NaN, for the fields that must print as null and read back.
constexpr double c_nan = std::numeric_limits<double>::quiet_NaN();

// Spectrum to JSON value to formatted text, the form that load prints.
std::string Printed(const Spectrum& spectrum) {
    return FormatSpectrumJson(SpectrumToJson(spectrum));
}

// Parses the text with nlohmann first, so a JSON syntax error raises nlohmann's exception rather
// than InputError.
Spectrum FromText(const std::string& text) {
    return SpectrumFromJson(nlohmann::json::parse(text));
}

// Empty CsvUnits by default: units come from the header, else the parser's defaults.
std::vector<Spectrum> FromCsv(const std::string& text, const CsvUnits& units = {}) {
    std::istringstream in(text);
    return SpectraFromCsv(in, units);
}

// The message of the error of that type that the call raises; empty when it raises none.
template <typename Error, typename Call> std::string WhatOf(Call&& call) {
    // Only exceptions of type Error are caught; any other kind propagates and fails the test.
    try {
        call();
    } catch (const Error& error) {
        return error.what();
    }
    // Reached only when the call raised nothing.
    return {};
}

// The message arrives as UTF-8 and is widened so that it compares with the wide reasons of the
// tables.
template <typename Call> std::wstring RefusalOf(Call&& call) {
    return Tavrin::Platform::FromUtf8(WhatOf<InputError>(std::forward<Call>(call)));
}

// Spectra in every shape that `load` can print: descriptors absent, NaN in every double.
std::vector<Spectrum> PrintableShapes() {
    // The context of the full spectrum is reused, so the shapes differ only in the other fields.
    const Spectrum full = MakeSpectrum(4);
    const Context context = full.Context();
    auto nanDescription = Description();
    nanDescription->SpectrometerWavelengthMin = c_nan;
    nanDescription->SpectrometerWavelengthMax = c_nan;
    nanDescription->SpectrometerWavelengthRamanLaser = c_nan;
    // NaN mixed with finite values in Y, X, the properties' vectors and scalars, the acquisition,
    // the resampling and the sensor temperature, each of which must print as null and read back as
    // NaN.
    const Spectrum nans =
        Spectrum(YUnitAbsorbance, {c_nan, 1.5, c_nan}, context, nanDescription,
                 std::make_shared<SpectrometerProperties>(
                     std::vector<double>{c_nan, 1e-9}, std::vector<double>{-100, c_nan}, c_nan, c_nan, c_nan),
                 std::make_shared<AcquisitionParametersBase>(c_nan, 2), c_nan)
            .WithX(XUnitNanometers, {c_nan, 2.0, 3.0})
            .WithResamplingParameters(
                std::make_shared<ResamplingParameters>(3, XUnitNanometers, c_nan, c_nan, false, c_nan, 8, 3));
    return {
        full,
        nans,
        Spectrum(YUnitCounts, {1.0, 2.0}, context, Description(), nullptr, nullptr, 20.0),
        MakeSpectrum(3, false),
    };
}

// Comparing printed text, not spectra, keeps the check meaningful with NaN, which never equals
// itself.
TEST(SpectrumText, EveryPrintedSpectrumReadsBackAsItWasPrinted) {
    for (const Spectrum& spectrum : PrintableShapes()) {
        const std::string printed = Printed(spectrum);
        EXPECT_EQ(Printed(FromText(printed)), printed);
    }
}

// Null Y and X entries become NaN, a null context, resampling or unit falls to its default, and a
// missing description yields the unknown spectrometer type.
TEST(SpectrumText, NullIsAnAbsentDescriptorOrNaN) {
    const Spectrum spectrum =
        FromText(R"({"y": [1, null], "x": [null, 2], "context": null, "resampling": null,
                     "properties": {"p": [null], "q": [], "c1": null, "c2": 1, "c3": null},
                     "acquisition": {"average": 3, "integrationTime": null}, "sensorTemperature": null,
                     "operations": null, "xUnit": null, "yUnit": null})");
    EXPECT_EQ(spectrum.SpectrometerDescription()->SpectrometerType, SpectrometerTypeUnknown);
    EXPECT_TRUE(std::isnan(spectrum.Y()[1]));
    EXPECT_TRUE(std::isnan(spectrum.X()[0]));
    EXPECT_TRUE(std::isnan(spectrum.SensorTemperature()));
    ASSERT_NE(spectrum.SpectrometerProperties(), nullptr);
    EXPECT_TRUE(std::isnan(spectrum.SpectrometerProperties()->P.at(0)));
    EXPECT_TRUE(std::isnan(spectrum.SpectrometerProperties()->C1));
    EXPECT_EQ(spectrum.SpectrometerProperties()->C2, 1.0);
    ASSERT_NE(spectrum.AcquisitionParameters(), nullptr);
    EXPECT_TRUE(std::isnan(spectrum.AcquisitionParameters()->IntegrationTime));
    EXPECT_EQ(spectrum.AcquisitionParameters()->Average, 3);
    // A null xUnit reads as pixel.
    EXPECT_EQ(spectrum.XUnit(), XUnitPixel);
    // The resampling default expects a DestinationCount of 2, the count of Y values given.
    EXPECT_EQ(spectrum.ResamplingParameters().DestinationCount, 2);
}

// Each reason follows the fixed prefix and names the field by its JSON path, with dots for objects
// and brackets for array indices; whole numbers must fit a signed 32-bit int, so 3000000000 is
// refused.
TEST(SpectrumText, BadFieldsAreNamedInOurWords) {
    const struct {
        const char* json;
        const wchar_t* reason;
    } cases[] = {
        {R"({"y": [1, "a"]})", LR"("y[1]" must be a number or null)"},
        {R"({"y": "abc"})", LR"("y" must be an array)"},
        {R"({"y": null})", LR"(a JSON object with "y" is expected)"},
        {R"([1, 2])", LR"(a JSON object with "y" is expected)"},
        {R"({"y": [1], "x": [1, 2]})", LR"("x" and "y" differ in length)"},
        {R"({"y": [1], "description": null})", LR"(a spectrum needs a description ("description" is null))"},
        {R"({"y": [1], "context": 5})", LR"("context" must be an object or null)"},
        {R"({"y": [1], "context": {"user": 7}})", LR"("context.user" must be text)"},
        {R"({"y": [1], "description": {"slitId": "x"}})",
         LR"("description.slitId" must be a whole number from -2147483648 to 2147483647)"},
        {R"({"y": [1], "description": {"pixelToCorrect": [1, 2.5]}})",
         LR"("description.pixelToCorrect[1]" must be a whole number from -2147483648 to 2147483647)"},
        {R"({"y": [1], "description": {"spectrometerType": "Model99"}})",
         LR"("description.spectrometerType" holds the unknown name "Model99")"},
        {R"({"y": [1], "acquisition": {"average": 3000000000}})",
         LR"("acquisition.average" must be a whole number from -2147483648 to 2147483647)"},
        {R"({"y": [1], "properties": {"p": [null, true]}})",
         LR"("properties.p[1]" must be a number or null)"},
        {R"({"y": [1], "resampling": {"fillFactorCompensation": 1}})",
         LR"("resampling.fillFactorCompensation" must be true or false)"},
        {R"({"y": [1], "resampling": {"xUnit": "Furlongs"}})",
         LR"("resampling.xUnit" holds the unknown name "Furlongs"; the names are: pixel, m (meters), nm (nanometers), cm-1 (wavenumber), raman shift)"},
        {R"({"y": [1], "xUnit": "Furlongs"})",
         LR"("xUnit" holds the unknown name "Furlongs"; the names are: pixel, m (meters), nm (nanometers), cm-1 (wavenumber), raman shift)"},
        {R"({"y": [1], "yUnit": "Furlongs"})",
         LR"("yUnit" holds the unknown name "Furlongs"; the names are: counts, cps (countspersecond), transmittance, reflectance, absorbance, kubelka-munk, percent)"},
        {R"({"y": [1], "operations": ["Original", "Nope"]})",
         LR"("operations[1]" holds the unknown name "Nope")"},
        {R"({"y": [1], "operations": [3]})", LR"("operations[0]" must be text)"},
    };
    // The whole message must match, prefix included.
    for (const auto& c : cases) {
        EXPECT_EQ(RefusalOf([&] { FromText(c.json); }),
                  std::wstring(L"The input is not a spectrum: ") + c.reason)
            << c.json;
    }
}

// Unit names are matched without regard to case, and the Raman shift accepts a space, a hyphen or
// neither; the X unit also takes the number "3".
TEST(SpectrumText, UnitNamesAsUsersTypeThemInAnyCase) {
    const struct {
        const char* name;
        XUnit unit;
    } xCases[] = {
        {"nm", XUnitNanometers},         {"Nanometers", XUnitNanometers},  {"NANOMETERS", XUnitNanometers},
        {"cm-1", XUnitWavenumber},       {"Wavenumber", XUnitWavenumber},  {"raman shift", XUnitRamanshift},
        {"Ramanshift", XUnitRamanshift}, {"RAMAN-SHIFT", XUnitRamanshift}, {"pixel", XUnitPixel},
        {"Pixel", XUnitPixel},           {"meters", XUnitMeters},          {"3", XUnitWavenumber}};
    for (const auto& c : xCases) {
        EXPECT_EQ(XUnitOfOption("--x-unit", c.name), c.unit) << c.name;
    }
    const struct {
        const char* name;
        YUnit unit;
    } yCases[] = {{"counts", YUnitCounts},
                  {"Counts", YUnitCounts},
                  {"absorbance", YUnitAbsorbance},
                  {"ABSORBANCE", YUnitAbsorbance},
                  {"cps", YUnitCountsPerSecond},
                  {"CountsPerSecond", YUnitCountsPerSecond},
                  {"kubelka-munk", YUnitKubelkaMunk},
                  {"KubelkaMunk", YUnitKubelkaMunk},
                  {"percent", YUnitPercent},
                  {"transmittance", YUnitTransmittance}};
    for (const auto& c : yCases) {
        EXPECT_EQ(YUnitOfOption("--y-unit", c.name), c.unit) << c.name;
    }
    // The JSON form takes the same names.
    EXPECT_EQ(FromText(R"({"y": [1], "xUnit": "cm-1", "yUnit": "absorbance"})").XUnit(), XUnitWavenumber);
    EXPECT_EQ(FromText(R"({"y": [1], "xUnit": "cm-1", "yUnit": "absorbance"})").YUnit(), YUnitAbsorbance);
}

// An unknown name raises UserError with exit code 2, naming the option as given and listing the
// accepted names.
TEST(SpectrumText, AnUnknownUnitNameListsTheNamesAndIsAUsageError) {
    try {
        XUnitOfOption("--x-unit", "Furlongs");
        FAIL() << "Furlongs was taken";
    } catch (const UserError& error) {
        EXPECT_EQ(std::string(error.what()), "--x-unit: \"Furlongs\" is no X unit; the names are: pixel, m "
                                             "(meters), nm (nanometers), cm-1 (wavenumber), raman shift");
        // Exit code 2 sets this usage error apart from other UserErrors.
        EXPECT_EQ(error.ExitCode(), 2);
    }
    try {
        YUnitOfOption("--y", "Furlongs");
        FAIL() << "Furlongs was taken";
    } catch (const UserError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "--y: \"Furlongs\" is no Y unit; the names are: counts, cps (countspersecond), "
                  "transmittance, reflectance, absorbance, kubelka-munk, percent");
    }
}

// Each row is the CSV, the one X, one Y list per spectrum and the units expected; a byte order
// mark, a header, leading blank lines, quoting, and tab, semicolon or space separators are all
// taken, and units come from header names such as "Wavelength (nm)".
TEST(SpectrumText, CsvDialects) {
    using Doubles = std::vector<double>;
    const struct {
        const char* csv;
        Doubles x;
        std::vector<Doubles> y;
        XUnit xUnit;
        YUnit yUnit;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "1,2\n3,4\n",
         {1, 3},
         {{2, 4}},
         XUnitPixel,
         YUnitCounts},
        {"\xEF\xBB\xBF"
         "x,y\n1,2\n",
         {1},
         {{2}},
         XUnitPixel,
         YUnitCounts},
        {"\n\n5,6\n", {5}, {{6}}, XUnitPixel, YUnitCounts},
        // Semicolons with decimal commas, as spreadsheets of many countries write them; units in the header.
        {"Wavelength (nm);Absorbance\r\n400,5;0,25\r\n401;1,5e-1\r\n",
         {400.5, 401},
         {{0.25, 0.15}},
         XUnitNanometers,
         YUnitAbsorbance},
        {"Raman shift (cm-1)\tIntensity (counts)\n100\t7\n200\t8\n",
         {100, 200},
         {{7, 8}},
         XUnitRamanshift,
         YUnitCounts},
        {"\"Wavenumber (cm-1)\",\"Absorbance (baseline \"\"corrected\"\", AU)\"\n\"1000\",\"0.5\"\n",
         {1000},
         {{0.5}},
         XUnitWavenumber,
         YUnitAbsorbance},
        // Several Y columns: one spectrum each over the one X.
        {"x,y1,y2,y3\n1,10,20,30\n2,11,21,31\n",
         {1, 2},
         {{10, 11}, {20, 21}, {30, 31}},
         XUnitPixel,
         YUnitCounts},
        {"1 2\n3   4\n", {1, 3}, {{2, 4}}, XUnitPixel, YUnitCounts},
    };
    // Every spectrum from one CSV shares the X column and the units.
    for (const auto& c : cases) {
        const auto spectra = FromCsv(c.csv);
        ASSERT_EQ(spectra.size(), c.y.size()) << c.csv;
        for (std::size_t i = 0; i < spectra.size(); ++i) {
            EXPECT_EQ(spectra[i].X(), c.x) << c.csv;
            EXPECT_EQ(spectra[i].Y(), c.y[i]) << c.csv;
            EXPECT_EQ(spectra[i].XUnit(), c.xUnit) << c.csv;
            EXPECT_EQ(spectra[i].YUnit(), c.yUnit) << c.csv;
        }
    }
}

// A blank line separates blocks that each carry their own header; the first two CsvUnits fields
// override the header's units, and the last two only apply when the header names none.
TEST(SpectrumText, CsvBlocksAsLoadAllPrintsThemAndUnitsOfOptionsOverTheHeader) {
    const auto blocks = FromCsv("x,y\n850,1200\n860,1203.5\n\nx,y\n1,2\n3,4\n");
    ASSERT_EQ(blocks.size(), 2U);
    EXPECT_EQ(blocks[0].X(), (std::vector<double>{850, 860}));
    EXPECT_EQ(blocks[1].Y(), (std::vector<double>{2, 4}));
    const auto given = FromCsv("Wavelength (nm),Absorbance\n1,2\n", {XUnitWavenumber, YUnitPercent});
    ASSERT_EQ(given.size(), 1U);
    EXPECT_EQ(given[0].XUnit(), XUnitWavenumber);
    EXPECT_EQ(given[0].YUnit(), YUnitPercent);
    const auto defaults = FromCsv("x,y\n1,2\n", {std::nullopt, std::nullopt, XUnitMeters, YUnitReflectance});
    EXPECT_EQ(defaults[0].XUnit(), XUnitMeters);
    EXPECT_EQ(defaults[0].YUnit(), YUnitReflectance);
}

// The separator found on the first line holds for the lines after it, so under ";" the row "3,4"
// is one field and is refused for its count.
TEST(SpectrumText, CsvRowsThatAreNotNumbersOrNotFiniteAreRefusedWithTheirLine) {
    const struct {
        const char* csv;
        const wchar_t* reason;
    } cases[] = {
        {"1;2\n3,4\n", LR"(line 2 holds 1 fields, not 2 as the lines before: 3,4)"},
        {"x,y\n1,2\n2,two\n", LR"(line 3 holds "two", no number: 2,two)"},
        {"x,y\n1,2\n2,nan\n",
         LR"(line 3 holds "nan", which is no finite number; spctool takes none from CSV: 2,nan)"},
        {"x,y\n-inf,2\n",
         LR"(line 2 holds "-inf", which is no finite number; spctool takes none from CSV: -inf,2)"},
        {"5\n", LR"(line 1 holds no x and y: 5)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RefusalOf([&] { FromCsv(c.csv); }),
                  std::wstring(L"The input is not a spectrum: ") + c.reason)
            << c.csv;
    }
}

// A byte order mark before JSON is skipped, and the position of a syntax error is counted from
// after it and any leading blanks.
TEST(SpectrumText, FilesWithAByteOrderMarkAndMalformedJson) {
    const TempFolder folder;
    Tavrin::TestSupport::WriteTextFile(folder.Path() / "bom.json", "\xEF\xBB\xBF {\"y\": [7]}");
    EXPECT_EQ(ReadSpectrumFile(folder.Path() / "bom.json", {}).Y(), std::vector<double>{7});
    Tavrin::TestSupport::WriteTextFile(folder.Path() / "broken.json", "{\"y\": [1,");
    const auto broken = (folder.Path() / "broken.json").string();
    // Byte 10 is one past the nine bytes given, where the JSON ends inside the array.
    EXPECT_EQ(WhatOf<UserError>([&] { ReadSpectrumFile(broken, {}); }),
              broken +
                  ": is not a spectrum: the JSON is not well-formed at byte 10 (after the byte order mark "
                  "and leading blanks)");
    // A CSV file's refusal names the file and the line as compilers do.
    Tavrin::TestSupport::WriteTextFile(folder.Path() / "nan.csv", "x,y\n1,2\n2,nan\n");
    const auto nan = (folder.Path() / "nan.csv").string();
    EXPECT_EQ(WhatOf<UserError>([&] { ReadSpectraFile(nan, {}); }),
              nan + ":3: holds \"nan\", which is no finite number; spctool takes none from CSV: 2,nan");
}

// The summary prints the smallest and largest Y; when the extreme is zero, the first zero met
// decides its sign, so "-0,0,..." reads "-0 to -0".
TEST(Summary, GivesTheSmallestAndLargestYAndTheFirstZeroOfEitherSign) {
    const struct {
        const char* ys;
        const char* range;
    } cases[] = {
        {"5,-2,9,3,7,1,8,4,6,0,2", "Y -2 to 9"},
        {"0,-0,0,-0,0,-0,0,-0,0,-0,0", "Y 0 to 0"},
        {"-0,0,-0,0,-0,0,-0,0,-0,0", "Y -0 to -0"},
        {"3,3,3,3,3,3,3,3,3,-0,0,3", "Y -0 to 3"},
        // A zero of one sign late in one part of the values, of the other early in another.
        {"1,1,-0,1,1,1,1,1,1,0,1", "Y -0 to 1"},
    };
    for (const auto& c : cases) {
        std::string csv = "x,y\n";
        std::string ys = c.ys;
        // Splits ys at commas and writes row k+1 as x; e.g. "5,-2" gives "1,5" (end 1, start 2)
        // then "2,-2" (end 4, start 5 > 4 stops). Using start <= size keeps the last field.
        for (std::size_t k = 0, start = 0; start <= ys.size(); ++k) {
            const std::size_t end = std::min(ys.find(',', start), ys.size());
            csv += std::to_string(k + 1) + "," + ys.substr(start, end - start) + "\n";
            start = end + 1;
        }
        // Only spectra is filled; any stays empty.
        ToolSpectra spectra;
        spectra.spectra = FromCsv(csv);
        std::ostringstream out;
        WriteSpectra(out, spectra, SpectraForm::Summary);
        EXPECT_NE(out.str().find(c.range), std::string::npos) << c.ys << ": " << out.str();
    }
}

} // namespace
} // namespace Spctool
