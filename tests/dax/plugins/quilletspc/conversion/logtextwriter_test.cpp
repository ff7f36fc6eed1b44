/*
 * Tests the writers that turn a spectrum's description, calibration, context, acquisition and
 * resampling parameters, operation history, sensor temperature and custom text into "KEY = value"
 * lines ended by CRLF. MakeLogText joins these groups in a fixed order and leaves out groups that
 * have nothing to write. The tests check which lines are omitted, how line breaks and non-ASCII
 * text are written, that numbers ignore the global locale, and that an unknown unit or operation
 * raises instead of giving text.
 */
#include "conversion/logtextwriter.h"

#include "acquisitionparametersbase.h"
#include "context.h"
#include "diagnostics/tavrinexception.h"
#include "platform/filetime.h"
#include "resamplingparameters.h"
#include "spectrometerdescription.h"
#include "spectrometerproperties.h"
#include "spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <string>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

using namespace Common;

constexpr double c_nan = std::numeric_limits<double>::quiet_NaN();

// Splits text whose lines all end in CRLF, as the writers produce, and keeps the part before the
// first " = " of each line.
std::vector<std::string> Keys(const std::string& text) {
    std::vector<std::string> keys;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        const std::string line = text.substr(start, end - start);
        keys.push_back(line.substr(0, line.find(" = ")));
        start = end + 2;
    }
    return keys;
}

// Flags a failed conversion in the calling test but still returns the result.
Platform::FILETIME FileTimeOf(Platform::SYSTEMTIME time) {
    Platform::FILETIME result;
    EXPECT_TRUE(Platform::SystemTimeToFileTime(time, result));
    return result;
}

// Sets every field; DetectorSerial stays empty to show that an empty required value still gets its
// line.
SpectrometerDescription FullDescription() {
    SpectrometerDescription description;
    description.SpectrometerType = SpectrometerTypeModel06;
    description.PolychromatorSerial = L"P1";
    description.DetectorSerial = L"";
    description.ControllerSerial = L"C1";
    description.ControllerFirmwareVersion = L"2.1";
    description.SlitID = SlitIdStandard135;
    description.PixelToCorrect = {12, 512};
    description.ADConverterBits = 16;
    description.SpectrometerWavelengthMin = 7.85e-07;
    description.SpectrometerWavelengthMax = 1.05e-06;
    description.SpectrometerWavelengthRamanLaser = 7.85e-07;
    return description;
}

TEST(LogTextWriter, DescriptionGroupWritesEveryLineInOrder) {
    const SpectrometerDescription description = FullDescription();
    EXPECT_EQ(DescriptionLogText(&description), "MODEL = Model06\r\n"
                                                "POLYCHROMATORSERIAL = P1\r\n"
                                                "DETECTORSERIAL = \r\n"
                                                "CONTROLLERSERIAL = C1\r\n"
                                                "SLITID = Standard135\r\n"
                                                "PIXELTOCORRECT = 12\r\n"
                                                "PIXELTOCORRECT = 512\r\n"
                                                "SPECTROMETERADC = 16\r\n"
                                                "SPECTROMETERWAVELENGTHMIN = 7.85e-07\r\n"
                                                "SPECTROMETERWAVELENGTHMAX = 1.05e-06\r\n"
                                                "SPECTROMETERWAVELENGTHRAMANLASER = 7.85e-07\r\n"
                                                "CONTROLLERFIRMWAREVERSION = 2.1\r\n");
    // A null description writes nothing.
    EXPECT_EQ(DescriptionLogText(nullptr), "");
}

TEST(LogTextWriter, DescriptionGroupLeavesOutWhatIsNotGiven) {
    // Each case lists the optional keys expected after the six that are always written. Min and
    // max appear together only when both are non-zero, and NaN counts as given: (0, 900) and (0.5,
    // 0) write neither, (NaN, 900) writes both. The Raman wavelength is written whenever it is
    // non-zero.
    const struct {
        double min, max, raman;
        std::vector<std::string> optionalKeys;
    } cases[] = {
        {0.0, 900.0, 0.0, {}},
        {0.5, 0.0, 0.0, {}},
        {0.5, 900.0, 0.0, {"SPECTROMETERWAVELENGTHMIN", "SPECTROMETERWAVELENGTHMAX"}},
        {c_nan,
         900.0,
         c_nan,
         {"SPECTROMETERWAVELENGTHMIN", "SPECTROMETERWAVELENGTHMAX", "SPECTROMETERWAVELENGTHRAMANLASER"}},
        {0.0, 0.0, 5.32e-07, {"SPECTROMETERWAVELENGTHRAMANLASER"}},
    };
    for (const auto& c : cases) {
        SpectrometerDescription description;
        // Type 99 has no name, so MODEL gets an empty value.
        description.SpectrometerType = static_cast<SpectrometerType>(99);
        description.SpectrometerWavelengthMin = c.min;
        description.SpectrometerWavelengthMax = c.max;
        description.SpectrometerWavelengthRamanLaser = c.raman;
        const std::string text = DescriptionLogText(&description);
        std::vector<std::string> expected = {"MODEL",          "POLYCHROMATORSERIAL",
                                             "DETECTORSERIAL", "CONTROLLERSERIAL",
                                             "SLITID",         "SPECTROMETERADC"};
        expected.insert(expected.end(), c.optionalKeys.begin(), c.optionalKeys.end());
        EXPECT_EQ(Keys(text), expected) << c.min << " " << c.max << " " << c.raman;
        // A type and a slit without a name give empty values.
        EXPECT_EQ(text.substr(0, 39), "MODEL = \r\nPOLYCHROMATORSERIAL = \r\nDETEC");
        EXPECT_NE(text.find("SLITID = \r\n"), std::string::npos);
    }
}

TEST(LogTextWriter, PropertiesShowTheCalibrationInNanometresOverPixelNumbers) {
    // The reverse of the reader test: stored P {1e-7, 1e-9} and Q {-100, 1e7} give the P and Q
    // lines in nanometres over 1-based pixel numbers.
    const SpectrometerProperties properties({1e-7, 1e-9}, {-100, 1e7}, 0.25, 0.5, -0.25);
    EXPECT_EQ(PropertiesLogText(&properties), "C1 = 0.25\r\nC2 = 0.5\r\nC3 = -0.25\r\n"
                                              "P0 = 1\r\nP1 = 99\r\n"
                                              "Q0 = 0.01\r\nQ1 = -99\r\n");
    const SpectrometerProperties empty;
    // An empty Q is the zero polynomial, so its lines give 0 + 1 = 1; an empty P writes no P
    // lines.
    EXPECT_EQ(PropertiesLogText(&empty), "C1 = 0\r\nC2 = 0\r\nC3 = 0\r\nQ0 = 1\r\n");
    EXPECT_EQ(PropertiesLogText(nullptr), "");
}

TEST(LogTextWriter, PolynomialsOfHigherDegreeKeepTheirValues) {
    // p(x) = 1e-6 + 2e-9 x + 3e-12 x^2, so 1e9 p(x - 1) = 3e-3 x^2 + 1.994 x + 998.003.
    const std::vector<double> p = PolynomialForPLines({1e-6, 2e-9, 3e-12});
    // The results are in highest-degree-first order, the same order as the P and Q lines.
    ASSERT_EQ(p.size(), 3U);
    EXPECT_NEAR(p[0], 3e-3, 1e-15);
    EXPECT_NEAR(p[1], 1.994, 1e-12);
    EXPECT_NEAR(p[2], 998.003, 1e-9);
    // q(w) = 5 + 1e9 w + 1e18 w^2, so q(1e-9 x) + 1 = x^2 + x + 6.
    const std::vector<double> q = PolynomialForQLines({5, 1e9, 1e18});
    ASSERT_EQ(q.size(), 3U);
    EXPECT_NEAR(q[0], 1.0, 1e-12);
    EXPECT_NEAR(q[1], 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(q[2], 6.0);
}

TEST(LogTextWriter, ContextGroupWritesTheUserOnlyWhenGivenAndTheTimeWithMilliseconds) {
    // The fields go year, month, day of week, day, hour, minute, second, milliseconds; without a
    // User there is no USER line, and 7 ms is padded to 007.
    Context context(FileTimeOf({2019, 12, 0, 18, 20, 50, 59, 7}), L"sample A");
    context.Computer = L"lab1";
    EXPECT_EQ(ContextLogText(context),
              "COMPUTER = lab1\r\nDESCRIPTION = sample A\r\nTIMESTAMP = 2019-12-18_20-50-59-007\r\n");
    context.User = L"J\u00f6rg \u20ac\u0142";
    // The user is written as single bytes: ö becomes 0xF6, € becomes 0x80, and ł becomes '?';
    // "USER = J\xF6rg \x80?\r\n" is 16 bytes.
    EXPECT_EQ(ContextLogText(context).substr(0, 16), "USER = J\xF6rg \x80?\r\n");
}

TEST(LogTextWriter, TextValuesEndAtTheirFirstNul) {
    Context context;
    // The length 12 keeps the NUL and "after" in the string, yet only "before" is written.
    context.Description = std::wstring(L"before\0after", 12);
    EXPECT_NE(ContextLogText(context).find("DESCRIPTION = before\r\n"), std::string::npos);
}

// A line break in a text would start a line that reads as a key; it is spelled out instead.
TEST(LogTextWriter, LineBreaksInTextsCannotStartALine) {
    const std::wstring text = L"a\r\nPPROC2 = KubelkaMunk\rb\nSPECTROMETERADC = 8";
    const std::string written = "a\\r\\nPPROC2 = KubelkaMunk\\rb\\nSPECTROMETERADC = 8";
    Context context;
    context.User = text;
    context.Computer = text;
    context.Description = text;
    SpectrometerDescription description;
    description.PolychromatorSerial = text;
    description.DetectorSerial = text;
    description.ControllerSerial = text;
    description.ControllerFirmwareVersion = text;
    // Gathers every group that writes free text, so each text field is checked for the same
    // escaping.
    const std::string texts[] = {ContextLogText(context), DescriptionLogText(&description),
                                 CustomInformationLogText(text)};
    const char* keys[] = {"USER",
                          "COMPUTER",
                          "DESCRIPTION",
                          "POLYCHROMATORSERIAL",
                          "DETECTORSERIAL",
                          "CONTROLLERSERIAL",
                          "CONTROLLERFIRMWAREVERSION",
                          "CUSTOMSPECIFICINFORMATION"};
    std::string all;
    for (const std::string& group : texts) {
        all += group;
    }
    for (const char* key : keys) {
        EXPECT_NE(all.find(std::string(key) + " = " + written + "\r\n"), std::string::npos) << key;
    }
    // Only the line ends of the lines themselves are left.
    EXPECT_EQ(all.find("\r\nPPROC2"), std::string::npos);
    EXPECT_EQ(all.find("\nSPECTROMETERADC = 8"), std::string::npos);
}

TEST(LogTextWriter, ATimeWithoutCalendarFormIsWrittenAsZeros) {
    Context context;
    // The largest FILETIME has no calendar form, so every field is written as zero, with the year
    // not padded.
    context.Timestamp = Platform::FileTimeFromUInt64(std::numeric_limits<std::uint64_t>::max());
    EXPECT_NE(ContextLogText(context).find("TIMESTAMP = 0-00-00_00-00-00-000\r\n"), std::string::npos);
}

TEST(LogTextWriter, NumbersAreWrittenInTheStreamsDefaultNotation) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.1, "0.1"},       {1e-5, "1e-05"},          {2000000, "2e+06"}, {785, "785"},
                 {0.0001, "0.0001"}, {1234567, "1.23457e+06"}, {-0.5, "-0.5"},     {123456, "123456"}};
    for (const auto& c : cases) {
        // The constructor takes the integration time, then the average; each value is printed as
        // the stream's default notation would print it, with six significant digits, so 1234567
        // becomes 1.23457e+06.
        const AcquisitionParametersBase parameters(c.value, 3);
        EXPECT_EQ(AcquisitionLogText(&parameters),
                  std::string("AVERAGE = 3\r\nINTEGRATIONTIME = ") + c.text + "\r\n");
    }
    EXPECT_EQ(AcquisitionLogText(nullptr), "");
}

// A numpunct facet with a comma decimal point and '.' between groups of three digits; a writer
// that used the global locale would give "1.024" and "0,5".
struct CommaDecimalPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
    char do_thousands_sep() const override { return '.'; }
};

TEST(LogTextWriter, AHostsGlobalLocaleDoesNotChangeTheNumbers) {
    // The locale takes ownership of the facet; the old global locale is put back before the
    // checks, so a failure leaves no other test with the comma locale.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimalPoint));
    // Arguments in the order of the lines below: destination count, unit, min, max, fill-factor
    // compensation, decay, extended count, source count.
    const ResamplingParameters parameters(1024, XUnitNanometers, 0.5, 1.5, false, 2.5, 4096, 2048);
    const std::string text = ResamplingLogText(parameters);
    std::locale::global(previous);
    EXPECT_EQ(
        text,
        "DESTINATIONCOUNT = 1024\r\nXUNIT = Nanometers\r\nWAVELENGTHMIN = 0.5\r\nWAVELENGTHMAX = 1.5\r\n"
        "FILLFACTORCOMPENSATION = FALSE\r\nDECAY = 2.5\r\nEXTENDEDCOUNT = 4096\r\nSOURCECOUNT = 2048\r\n");
}

TEST(LogTextWriter, HistoryTemperatureAndCustomInformation) {
    // Operations are numbered from PPROC1; an empty list, a NaN temperature and an empty custom
    // text each write nothing.
    EXPECT_EQ(OperationsLogText({Operation::Original, Operation::CountsPerSecond}),
              "PPROC1 = Original\r\nPPROC2 = CountsPerSecond\r\n");
    EXPECT_EQ(OperationsLogText({}), "");
    EXPECT_EQ(SensorTemperatureLogText(36.5), "SENSORTEMPERATURE = 36.5\r\n");
    EXPECT_EQ(SensorTemperatureLogText(c_nan), "");
    EXPECT_EQ(CustomInformationLogText(L"batch 7"), "CUSTOMSPECIFICINFORMATION = batch 7\r\n");
    EXPECT_EQ(CustomInformationLogText(L""), "");
}

TEST(LogTextWriter, AnEmptySpectrumGivesTheContextAndResamplingLinesOnly) {
    const Spectrum spectrum;
    // A default spectrum still gets its context and resampling lines; every other group is empty
    // and USER is left out.
    EXPECT_EQ(Keys(MakeLogText(spectrum, L"")),
              (std::vector<std::string>{"COMPUTER", "DESCRIPTION", "TIMESTAMP", "DESTINATIONCOUNT", "XUNIT",
                                        "WAVELENGTHMIN", "WAVELENGTHMAX", "FILLFACTORCOMPENSATION", "DECAY",
                                        "EXTENDEDCOUNT", "SOURCECOUNT"}));
}

TEST(LogTextWriter, AFullSpectrumGivesTheEightGroupsInOrder) {
    // Every part of the spectrum is given, so all eight groups appear: description, properties,
    // context, acquisition, resampling, operations, temperature, then custom information.
    const Spectrum spectrum =
        Spectrum(YUnitCounts, {1, 2, 3}, Context(L"sample A"),
                 std::make_shared<SpectrometerDescription>(FullDescription()),
                 std::make_shared<SpectrometerProperties>(std::vector<double>{1e-7, 1e-9},
                                                          std::vector<double>{-100, 1e7}, 0, 1, 0),
                 std::make_shared<AcquisitionParametersBase>(0.001, 4), 36.5)
            .WithOperations({Operation::Original});
    const std::string text = MakeLogText(spectrum, L"note");
    const std::vector<std::string> keys = Keys(text);
    const std::vector<std::string> expected = {"MODEL",
                                               "POLYCHROMATORSERIAL",
                                               "DETECTORSERIAL",
                                               "CONTROLLERSERIAL",
                                               "SLITID",
                                               "PIXELTOCORRECT",
                                               "PIXELTOCORRECT",
                                               "SPECTROMETERADC",
                                               "SPECTROMETERWAVELENGTHMIN",
                                               "SPECTROMETERWAVELENGTHMAX",
                                               "SPECTROMETERWAVELENGTHRAMANLASER",
                                               "CONTROLLERFIRMWAREVERSION",
                                               "C1",
                                               "C2",
                                               "C3",
                                               "P0",
                                               "P1",
                                               "Q0",
                                               "Q1",
                                               "COMPUTER",
                                               "DESCRIPTION",
                                               "TIMESTAMP",
                                               "AVERAGE",
                                               "INTEGRATIONTIME",
                                               "DESTINATIONCOUNT",
                                               "XUNIT",
                                               "WAVELENGTHMIN",
                                               "WAVELENGTHMAX",
                                               "FILLFACTORCOMPENSATION",
                                               "DECAY",
                                               "EXTENDEDCOUNT",
                                               "SOURCECOUNT",
                                               "PPROC1",
                                               "SENSORTEMPERATURE",
                                               "CUSTOMSPECIFICINFORMATION"};
    EXPECT_EQ(keys, expected);
    // 34 is the length of "CUSTOMSPECIFICINFORMATION = note\r\n", so the custom text is the last
    // line.
    EXPECT_EQ(text.substr(text.size() - 34), "CUSTOMSPECIFICINFORMATION = note\r\n");
}

TEST(LogTextWriter, UnknownUnitOrOperationStopsTheText) {
    const ResamplingParameters badUnit(256, static_cast<XUnit>(7), 8.5e-07, 1.65e-06, true, 10, 256, 256);
    // XUnit 7 has no name, so the resampling group raises instead of writing a line.
    EXPECT_THROW(ResamplingLogText(badUnit), CTavrinException);
    // Operation 14 has no name; MakeLogText raises rather than returning the lines written before
    // it.
    const Spectrum spectrum = Spectrum().WithOperations({Operation::Original, static_cast<Operation>(14)});
    try {
        MakeLogText(spectrum, L"");
        ADD_FAILURE() << "nothing raised";
    } catch (const CTavrinException& error) {
        EXPECT_NE(error.GetFullMessage().find(L"Unknown operation"), std::wstring::npos);
    }
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
