#include "spectrumtext.h"

#include "dax/plugins/quilletspc/spctestsupport.h"
#include "resamplingparameters.h"
#include "support/raised.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace Spctool {
namespace {

using namespace Tavrin::Kyt::Common;
using Tavrin::Kyt::QuilletSpc::Testing::Description;
using Tavrin::Kyt::QuilletSpc::Testing::MakeSpectrum;
using Tavrin::Kyt::QuilletSpc::Testing::TempFolder;
using Tavrin::TestSupport::MessageOf;

constexpr double c_nan = std::numeric_limits<double>::quiet_NaN();

std::string Printed(const Spectrum& spectrum) {
    return FormatSpectrumJson(SpectrumToJson(spectrum));
}

Spectrum FromText(const std::string& text) {
    return SpectrumFromJson(nlohmann::json::parse(text));
}

Spectrum FromCsv(const std::string& text) {
    std::istringstream in(text);
    return SpectrumFromCsv(in, XUnitNanometers, YUnitCounts);
}

// Spectra in every shape that `load` can print: descriptors absent, NaN in every double.
std::vector<Spectrum> PrintableShapes() {
    const Spectrum full = MakeSpectrum(4);
    const Context context = full.Context();
    auto nanDescription = Description();
    nanDescription->SpectrometerWavelengthMin = c_nan;
    nanDescription->SpectrometerWavelengthMax = c_nan;
    nanDescription->SpectrometerWavelengthRamanLaser = c_nan;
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

TEST(SpectrumText, EveryPrintedSpectrumReadsBackAsItWasPrinted) {
    for (const Spectrum& spectrum : PrintableShapes()) {
        const std::string printed = Printed(spectrum);
        EXPECT_EQ(Printed(FromText(printed)), printed);
    }
}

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
    EXPECT_EQ(spectrum.XUnit(), XUnitPixel);
    EXPECT_EQ(spectrum.ResamplingParameters().DestinationCount, 2);
}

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
         LR"("resampling.xUnit" holds the unknown name "Furlongs")"},
        {R"({"y": [1], "xUnit": "Furlongs"})", LR"("xUnit" holds the unknown name "Furlongs")"},
        {R"({"y": [1], "yUnit": "Furlongs"})", LR"("yUnit" holds the unknown name "Furlongs")"},
        {R"({"y": [1], "operations": ["Original", "Nope"]})",
         LR"("operations[1]" holds the unknown name "Nope")"},
        {R"({"y": [1], "operations": [3]})", LR"("operations[0]" must be text)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageOf([&] { FromText(c.json); }),
                  std::wstring(L"The input is not a spectrum: ") + c.reason)
            << c.json;
    }
}

TEST(SpectrumText, UnitOptionsAreNamedInTheirRefusal) {
    EXPECT_EQ(XUnitOfOption("--x-unit", "Nanometers"), XUnitNanometers);
    EXPECT_EQ(YUnitOfOption("--y-unit", "Absorbance"), YUnitAbsorbance);
    EXPECT_EQ(MessageOf([] { XUnitOfOption("--x-unit", "Furlongs"); }),
              L"The option --x-unit names no x unit: \"Furlongs\".");
    EXPECT_EQ(MessageOf([] { YUnitOfOption("--y-unit", "Furlongs"); }),
              L"The option --y-unit names no y unit: \"Furlongs\".");
}

TEST(SpectrumText, CsvByteOrderMarkAndHeader) {
    const struct {
        const char* csv;
        std::vector<double> x;
        std::vector<double> y;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "1,2\n3,4\n",
         {1, 3},
         {2, 4}},
        {"\xEF\xBB\xBF"
         "x,y\n1,2\n",
         {1},
         {2}},
        {"wavelength;counts\r\n1,2\r\n", {1}, {2}},
        {"\n\n5,6\n", {5}, {6}},
    };
    for (const auto& c : cases) {
        const Spectrum spectrum = FromCsv(c.csv);
        EXPECT_EQ(spectrum.X(), c.x) << c.csv;
        EXPECT_EQ(spectrum.Y(), c.y) << c.csv;
    }
}

TEST(SpectrumText, AFirstLineWithTwoNumbersIsDataNotAHeader) {
    const struct {
        const char* csv;
        const wchar_t* reason;
    } cases[] = {
        {"1;2\n3,4\n", LR"(line 1 is not "x,y": 1;2)"},
        {"1,2,3\n", LR"(line 1 is not "x,y": 1,2,3)"},
        {"\xEF\xBB\xBF"
         "1 2\n",
         LR"(line 1 is not "x,y": 1 2)"},
        {"x,y\n1,2\n2,two\n", LR"(line 3 is not "x,y": 2,two)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageOf([&] { FromCsv(c.csv); }),
                  std::wstring(L"The input is not a spectrum: ") + c.reason)
            << c.csv;
    }
}

TEST(SpectrumText, FilesWithAByteOrderMarkAndMalformedJson) {
    const TempFolder folder;
    Tavrin::TestSupport::WriteTextFile(folder.Path() / "bom.json", "\xEF\xBB\xBF {\"y\": [7]}");
    EXPECT_EQ(ReadSpectrumFile(folder.Path() / "bom.json", XUnitPixel, YUnitCounts).Y(),
              std::vector<double>{7});
    Tavrin::TestSupport::WriteTextFile(folder.Path() / "broken.json", "{\"y\": [1,");
    EXPECT_EQ(
        MessageOf([&] { ReadSpectrumFile(folder.Path() / "broken.json", XUnitPixel, YUnitCounts); }),
        L"The input is not a spectrum: the JSON is not well-formed at byte 10 (after the byte order mark "
        L"and leading blanks)");
}

} // namespace
} // namespace Spctool
