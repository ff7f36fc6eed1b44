/*
 * Tests the readers that pull values out of log text made of "KEY = value" lines ended by CRLF.
 * FindStrings and FindString find key lines, and FindStringKytQor reads the word after a label.
 * The higher-level readers build acquisition values, calibration properties, a spectrometer
 * description, a context, resampling parameters, an operation list and a sensor temperature from
 * those lines. A missing required line gives null, a missing temperature gives NaN, and an
 * unreadable number raises LogTextNumberError carrying its key, text and whether it was out of
 * range.
 */
#include "conversion/logtextreader.h"
#include "support/raised.h"

#include "context.h"
#include "diagnostics/tavrinexception.h"
#include "platform/filetime.h"
#include "resamplingparameters.h"
#include "spectrometerdescription.h"
#include "spectrometerproperties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

using namespace Common;
using Strings = std::vector<std::string>;

// The cases show the rules: keys match without regard to case, blanks around key and value are
// trimmed, the last '=' splits key from value, only CRLF ends a line, and a line with a tab or a
// byte above 0x7F yields nothing. So in "A = B = C" the key is "A = B", and asking for "A" finds
// no line.
TEST(FindStrings, TakesEveryMatchingLineInTextOrder) {
    const struct {
        const char* what;
        std::string text;
        std::string key;
        Strings expected;
    } cases[] = {
        {"plain", "AVERAGE = 5\r\n", "AVERAGE", {"5"}},
        {"no blanks", "AVERAGE=5", "AVERAGE", {"5"}},
        {"lower-case key", "average = 5\r\n", "AVERAGE", {"5"}},
        {"key asked in lower case", "AVERAGE = 5\r\n", "average", {"5"}},
        {"outer blanks", "   AVERAGE   =   5   \r\n", "AVERAGE", {"5"}},
        {"repeated", "P = 1\r\nX = 2\r\nP = 3\r\n", "P", {"1", "3"}},
        {"last equals sign splits", "A = B = C\r\n", "A = B", {"C"}},
        {"first key part is no key", "A = B = C\r\n", "A", {}},
        {"empty value", "SLITID = \r\n", "SLITID", {""}},
        {"tab in the line", "AVERAGE =\t5\r\n", "AVERAGE", {}},
        {"byte above 0x7F", "AVERAGE = 5\xE9\r\n", "AVERAGE", {}},
        {"LF only is one line", "AVERAGE = 5\nC1 = 2\n", "AVERAGE", {}},
        {"lone CR does not split", "X = 1\rAVERAGE = 5\r\n", "AVERAGE", {}},
        {"closing bytes", "AVERAGE = 5\r\n\r\n", "AVERAGE", {"5"}},
        {"no equals sign", "AVERAGE 5\r\n", "AVERAGE", {}},
        {"key longer", "AVERAGES = 5\r\n", "AVERAGE", {}},
        {"last piece counts", "X = 1\r\nAVERAGE = 7", "AVERAGE", {"7"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindStrings(c.text, c.key), c.expected) << c.what;
    }
    // The closing NUL of a stored text makes its piece unreadable, not the lines before it.
    EXPECT_EQ(FindStrings(std::string("AVERAGE = 5\r\n\r\n\0", 16), "AVERAGE"), Strings{"5"});
}

// An empty result means either no line or more than one line, even two equal ones, so callers
// cannot tell those apart.
TEST(FindString, GivesAValueOnlyWhenTheKeyOccursOnce) {
    EXPECT_EQ(FindString("AVERAGE = 5\r\n", "AVERAGE"), "5");
    EXPECT_EQ(FindString("AVERAGE = 5\r\nAVERAGE = 5\r\n", "AVERAGE"), "");
    EXPECT_EQ(FindString("DECAY = 10\r\n", "AVERAGE"), "");
}

// The label matches case-sensitively anywhere in the text, even inside a word, blanks and line
// breaks after it are skipped, and the first occurrence wins.
TEST(FindStringKytQor, TakesTheNextWordAfterTheLabel) {
    const struct {
        std::string text;
        std::string label;
        std::string expected;
    } cases[] = {
        {"Accumulations: 10\r\n", "Accumulations:", "10"},
        {"Accumulations:\r\n  10 scans", "Accumulations:", "10"},
        {"xxAccumulations:7", "Accumulations:", "7"},
        {"Accumulations:   ", "Accumulations:", ""},
        {"accumulations: 10", "Accumulations:", ""},
        {"Accumulations: 3 Accumulations: 4", "Accumulations:", "3"},
        {"", "Accumulations:", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindStringKytQor(c.text, c.label), c.expected) << c.text;
    }
}

TEST(AcquisitionFromLogText, KeyLinesComeBeforeLabels) {
    const struct {
        std::string text;
        double integrationTime;
        std::int32_t average;
    } cases[] = {
        {"AVERAGE = 4\r\nINTEGRATIONTIME = 0.25\r\n", 0.25, 4},
        {"average = 5\r\nintegrationtime=1e-05", 1e-05, 5},
        {"Integration Time: 250 ms\r\nAccumulations:\r\n10\r\n", 0.25, 10},
        {"AVERAGE = 4\r\nAVERAGE = 4\r\nAccumulations: 9\r\n", 0.0, 9},
        {"AVERAGE = 4\r\nAVERAGE = 4\r\n", 0.0, 0},
        {"INTEGRATIONTIME = 0.5\r\nIntegration Time: 250\r\n", 0.5, 0},
        {"AVERAGE = 100 ms\r\nINTEGRATIONTIME = +2.5x\r\n", 2.5, 100},
        {"INTEGRATIONTIME = 1,5\r\n", 1.0, 0},
        {"", 0.0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IntegrationTimeFromLogText(c.text), c.integrationTime) << c.text;
        EXPECT_EQ(AverageFromLogText(c.text), c.average) << c.text;
    }
}

TEST(LogTextNumbers, ConversionFailuresNameTheKeyAndTheText) {
    // key, text, out of range; or "no failure".
    const auto failureOf = [](auto&& call) -> std::string {
        try {
            call();
        } catch (const LogTextNumberError& error) {
            return error.Key() + "|" + error.Value() + "|" + (error.OutOfRange() ? "range" : "invalid");
        }
        return "no failure";
    };
    EXPECT_EQ(failureOf([] { AverageFromLogText("AVERAGE = many"); }), "AVERAGE|many|invalid");
    // 3000000000 is above the int32 maximum 2147483647, so it is out of range rather than invalid;
    // 1e999 below overflows a double the same way.
    EXPECT_EQ(failureOf([] { AverageFromLogText("AVERAGE = 3000000000"); }), "AVERAGE|3000000000|range");
    EXPECT_EQ(failureOf([] { IntegrationTimeFromLogText("INTEGRATIONTIME = ,5"); }),
              "INTEGRATIONTIME|,5|invalid");
    EXPECT_EQ(failureOf([] { SensorTemperatureFromLogText("SENSORTEMPERATURE = 1e999"); }),
              "SENSORTEMPERATURE|1e999|range");
    // A value found through a label reports the label as its key.
    EXPECT_EQ(failureOf([] { IntegrationTimeFromLogText("Integration Time: ms"); }),
              "Integration Time:|ms|invalid");
    EXPECT_EQ(failureOf([] {
                  // Every PIXELTOCORRECT line is converted, so the second one fails even though
                  // the first reads well.
                  DescriptionFromLogText("MODEL = Model01\r\nPOLYCHROMATORSERIAL = P\r\n"
                                         "DETECTORSERIAL = D\r\nCONTROLLERSERIAL = C\r\n"
                                         "SLITID = Standard90\r\nPIXELTOCORRECT = 1\r\n"
                                         "PIXELTOCORRECT = two\r\n");
              }),
              "PIXELTOCORRECT|two|invalid");
}

TEST(PropertiesFromLogText, UndoesTheUnitsAndPixelNumberingOfTheLines) {
    // P lines give nanometres over the 1-based pixel number, highest degree first: P0 = 1, P1 = 99
    // gives x' + 99 with x' = x + 1, so 1e-9 (x + 100) stores P = {1e-7, 1e-9}. Q lines Q0 = 0.01,
    // Q1 = -99 give 0.01 x - 99 over nanometres; in metres less one, that stores Q = {-100, 1e7}.
    // C lines are kept as written.
    const auto properties = PropertiesFromLogText(
        "C1 = 0.1\r\nC2 = 0.8\r\nC3 = 0.1\r\nP0 = 1\r\nP1 = 99\r\nQ0 = 0.01\r\nQ1 = -99\r\n");
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->C1, 0.1);
    EXPECT_EQ(properties->C2, 0.8);
    EXPECT_EQ(properties->C3, 0.1);
    ASSERT_EQ(properties->P.size(), 2U);
    EXPECT_DOUBLE_EQ(properties->P[0], 1e-07);
    EXPECT_DOUBLE_EQ(properties->P[1], 1e-09);
    ASSERT_EQ(properties->Q.size(), 2U);
    EXPECT_DOUBLE_EQ(properties->Q[0], -100.0);
    EXPECT_DOUBLE_EQ(properties->Q[1], 1e7);
}

TEST(PropertiesFromLogText, MissingLinesEndTheListsOrGiveNothing) {
    // Without Q lines the stored Q is the single coefficient -1; P stops at the first missing index.
    const auto sparse = PropertiesFromLogText("C1 = 1\r\nC2 = 2\r\nC3 = 3\r\nP0 = 2\r\nP2 = 5\r\n");
    ASSERT_NE(sparse, nullptr);
    EXPECT_EQ(sparse->P, std::vector<double>{2e-9});
    EXPECT_EQ(sparse->Q, std::vector<double>{-1.0});
    // Three P lines: 1e-9 · (x + 1)^2 gives 1e-9, 2e-9, 1e-9 constant term first.
    const auto quadratic = PropertiesFromLogText("C1=0\r\nC2=0\r\nC3=0\r\nP0=1\r\nP1=0\r\nP2=0\r\n");
    ASSERT_NE(quadratic, nullptr);
    ASSERT_EQ(quadratic->P.size(), 3U);
    EXPECT_DOUBLE_EQ(quadratic->P[0], 1e-9);
    EXPECT_DOUBLE_EQ(quadratic->P[1], 2e-9);
    EXPECT_DOUBLE_EQ(quadratic->P[2], 1e-9);
    // C1, C2 and C3 are required once each with a value: a missing, repeated or empty C3 gives
    // null.
    for (const char* text : {"C1 = 1\r\nC2 = 2\r\n", "C1 = 1\r\nC2 = 2\r\nC3 = 3\r\nC3 = 3\r\n",
                             "C1 = 1\r\nC2 = 2\r\nC3 = \r\n"}) {
        EXPECT_EQ(PropertiesFromLogText(text), nullptr) << text;
    }
}

// Shared by the two tests below; each required key occurs once, so each can be emptied in turn.
const std::string c_descriptionText = "MODEL = Model06\r\n"
                                      "POLYCHROMATORSERIAL = P1\r\n"
                                      "DETECTORSERIAL = D1\r\n"
                                      "CONTROLLERSERIAL = C1\r\n"
                                      "SLITID = Standard135\r\n"
                                      "PIXELTOCORRECT = 12\r\n"
                                      "PIXELTOCORRECT = 512\r\n"
                                      "SPECTROMETERADC = 14\r\n"
                                      "SPECTROMETERWAVELENGTHMIN = 7.85e-07\r\n"
                                      "SPECTROMETERWAVELENGTHMAX = 1.05e-06\r\n"
                                      "SPECTROMETERWAVELENGTHRAMANLASER = 7.85e-07\r\n"
                                      "CONTROLLERFIRMWAREVERSION = 2.1\r\n";

TEST(DescriptionFromLogText, ReadsEveryLine) {
    const auto description = DescriptionFromLogText(c_descriptionText);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->SpectrometerType, SpectrometerTypeModel06);
    EXPECT_EQ(description->PolychromatorSerial, L"P1");
    EXPECT_EQ(description->DetectorSerial, L"D1");
    EXPECT_EQ(description->ControllerSerial, L"C1");
    EXPECT_EQ(description->SlitID, SlitIdStandard135);
    EXPECT_EQ(description->PixelToCorrect, (std::vector<std::int32_t>{12, 512}));
    EXPECT_EQ(description->ADConverterBits, 14);
    // Wavelengths are in metres and pass through unchanged.
    EXPECT_EQ(description->SpectrometerWavelengthMin, 7.85e-07);
    EXPECT_EQ(description->SpectrometerWavelengthMax, 1.05e-06);
    EXPECT_EQ(description->SpectrometerWavelengthRamanLaser, 7.85e-07);
    EXPECT_EQ(description->ControllerFirmwareVersion, L"2.1");
}

TEST(DescriptionFromLogText, OptionalLinesTakeTheirDefaults) {
    // The first POLYCHROMATORSERIAL line holds a byte above 0x7F and does not count, so the key
    // occurs once and gives "P". An unknown model and slit fall back to SpectrometerTypeUnknown
    // and SlitIdNone.
    const auto description = DescriptionFromLogText("MODEL = NoSuchModel\r\nPOLYCHROMATORSERIAL = P\xE9\r\n"
                                                    "POLYCHROMATORSERIAL = P\r\nDETECTORSERIAL = D\r\n"
                                                    "CONTROLLERSERIAL = C\r\nSLITID = Wide\r\n");
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->SpectrometerType, SpectrometerTypeUnknown);
    EXPECT_EQ(description->PolychromatorSerial, L"P");
    EXPECT_EQ(description->SlitID, SlitIdNone);
    EXPECT_TRUE(description->PixelToCorrect.empty());
    EXPECT_EQ(description->ADConverterBits, 0);
    EXPECT_EQ(description->SpectrometerWavelengthRamanLaser, 0.0);
    EXPECT_EQ(description->ControllerFirmwareVersion, L"");
}

TEST(DescriptionFromLogText, AnEmptyOrMissingRequiredLineGivesNothing) {
    for (const char* key : {"MODEL", "POLYCHROMATORSERIAL", "DETECTORSERIAL", "CONTROLLERSERIAL", "SLITID"}) {
        std::string emptied = c_descriptionText;
        // Erases the characters between "KEY = " and the line's CRLF, turning each required line
        // in turn into "KEY = " with an empty value.
        const std::size_t at = emptied.find(std::string(key) + " = ");
        emptied.erase(at + std::string(key).size() + 3,
                      emptied.find("\r\n", at) - at - std::string(key).size() - 3);
        EXPECT_EQ(DescriptionFromLogText(emptied), nullptr) << key;
    }
}

TEST(ContextFromLogText, TakesUserComputerDescriptionAndTime) {
    // The timestamp reads as year-month-day, underscore, then hours, minutes, seconds and
    // milliseconds.
    const auto context = ContextFromLogText("USER = ann\r\nCOMPUTER = lab1\r\nDESCRIPTION = sample A\r\n"
                                            "TIMESTAMP = 2024-03-05_14-07-30-250\r\n");
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->User, L"ann");
    EXPECT_EQ(context->Computer, L"lab1");
    EXPECT_EQ(context->Description, L"sample A");
    // 2024-03-05 14:07:30.250 in 100 ns since 1601-01-01.
    EXPECT_EQ(Platform::ToUInt64(context->Timestamp), 133541212502500000ULL);
}

TEST(ContextFromLogText, AnUnreadableTimeIsZeroAndAnUnreadableLineGivesNothing) {
    // February 30 has no date, so the time is zero but the context is still made; the USER line is
    // optional.
    const auto zero =
        ContextFromLogText("COMPUTER = lab1\r\nDESCRIPTION = A\r\nTIMESTAMP = 2024-02-30_00-00-00-000\r\n");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(Platform::ToUInt64(zero->Timestamp), 0U);
    // DESCRIPTION with an extra '=' (the key becomes "DESCRIPTION = a"), high bytes or no value,
    // and a missing COMPUTER line each give null.
    for (const char* text :
         {"COMPUTER = lab1\r\nDESCRIPTION = a = b\r\nTIMESTAMP = 2024-03-05_14-07-30-250\r\n",
          "COMPUTER = lab1\r\nDESCRIPTION = \xE9t\xE9\r\nTIMESTAMP = 2024-03-05_14-07-30-250\r\n",
          "COMPUTER = lab1\r\nDESCRIPTION = \r\nTIMESTAMP = 2024-03-05_14-07-30-250\r\n",
          "DESCRIPTION = A\r\nTIMESTAMP = 2024-03-05_14-07-30-250\r\n"}) {
        EXPECT_EQ(ContextFromLogText(text), nullptr) << text;
    }
}

// Shared by the two tests below; each of the eight lines is required.
const std::string c_resamplingText = "DESTINATIONCOUNT = 512\r\n"
                                     "XUNIT = Nanometers\r\n"
                                     "WAVELENGTHMIN = 8.5e-07\r\n"
                                     "WAVELENGTHMAX = 1.65e-06\r\n"
                                     "FILLFACTORCOMPENSATION = TRUE\r\n"
                                     "DECAY = 2e+06\r\n"
                                     "EXTENDEDCOUNT = 1024\r\n"
                                     "SOURCECOUNT = 256\r\n";

TEST(ResamplingFromLogText, ReadsTheEightLines) {
    const auto parameters = ResamplingFromLogText(c_resamplingText);
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(parameters->DestinationCount, 512);
    EXPECT_EQ(parameters->XUnit, XUnitNanometers);
    EXPECT_EQ(parameters->WavelengthMin, 8.5e-07);
    EXPECT_EQ(parameters->WavelengthMax, 1.65e-06);
    EXPECT_TRUE(parameters->FillFactorCompensation);
    EXPECT_EQ(parameters->Decay, 2e6);
    EXPECT_EQ(parameters->ExtendedCount, 1024);
    EXPECT_EQ(parameters->SourceCount, 256);

    std::string lowerTruth = c_resamplingText;
    // Only the exact value "TRUE" turns compensation on; "True" reads as false without failing.
    lowerTruth.replace(lowerTruth.find("TRUE"), 4, "True");
    ASSERT_NE(ResamplingFromLogText(lowerTruth), nullptr);
    EXPECT_FALSE(ResamplingFromLogText(lowerTruth)->FillFactorCompensation);
}

TEST(ResamplingFromLogText, AMissingLineGivesNothingAndAnUnknownUnitRaises) {
    std::string missing = c_resamplingText;
    // Erasing from SOURCECOUNT to the end removes just that last line.
    missing.erase(missing.find("SOURCECOUNT"));
    EXPECT_EQ(ResamplingFromLogText(missing), nullptr);

    std::string unknown = c_resamplingText;
    // Unit names are matched exactly, so a lower-case name raises "Unknown unit" instead of giving
    // null.
    unknown.replace(unknown.find("Nanometers"), 10, "nanometers");
    EXPECT_NE(TestSupport::MessageOf([&] { ResamplingFromLogText(unknown); }).find(L"Unknown unit"),
              std::wstring::npos);
}

TEST(OperationsFromLogText, StopsAtTheFirstMissingNumber) {
    // Numbering starts at PPROC1 and stops at the first gap, so PPROC3 without PPROC2 is dropped
    // and PPROC2 alone gives an empty list.
    EXPECT_EQ(OperationsFromLogText("PPROC1 = Original\r\nPPROC2 = CountsPerSecond\r\n"),
              (std::vector<Operation>{Operation::Original, Operation::CountsPerSecond}));
    EXPECT_EQ(OperationsFromLogText("PPROC1 = Original\r\nPPROC3 = Absorbance\r\n"),
              std::vector<Operation>{Operation::Original});
    EXPECT_TRUE(OperationsFromLogText("PPROC2 = Original\r\n").empty());
    EXPECT_NE(TestSupport::MessageOf([] {
                  OperationsFromLogText("PPROC1 = Smooth\r\n");
              }).find(L"Unknown operation"),
              std::wstring::npos);
}

TEST(SensorTemperatureFromLogText, IsNaNWithoutTheLine) {
    EXPECT_EQ(SensorTemperatureFromLogText("SENSORTEMPERATURE = 36.5\r\n"), 36.5);
    EXPECT_TRUE(std::isnan(SensorTemperatureFromLogText("DECAY = 10\r\n")));
    // With LF line ends the text is a single line, so no SENSORTEMPERATURE line is found.
    EXPECT_TRUE(std::isnan(SensorTemperatureFromLogText("SENSORTEMPERATURE = 1\nDECAY = 10\n")));
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
