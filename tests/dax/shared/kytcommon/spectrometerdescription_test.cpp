/*
 * Tests the SpectrometerDescription constructor: its defaults, that it stores each argument, and
 * how it fills wavelengths left at zero from a table kept per spectrometer type. The parameterised
 * Completion suite runs one CompletionCase per row and compares with a NaN-aware predicate,
 * because NaN never equals itself.
 */
#include "spectrometerdescription.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Tavrin::Kyt::Common {
namespace {

// A quiet NaN shows that only an exact zero starts completion: a NaN input is kept as NaN.
constexpr double c_nan = std::numeric_limits<double>::quiet_NaN();

TEST(SpectrometerDescription, DefaultIsEmptyWithSixteenBits) {
    const SpectrometerDescription description;
    EXPECT_EQ(description.PolychromatorSerial, L"");
    EXPECT_EQ(description.ControllerFirmwareVersion, L"");
    EXPECT_EQ(description.SlitID, SlitIdNone);
    EXPECT_TRUE(description.PixelToCorrect.empty());
    EXPECT_EQ(description.SpectrometerType, SpectrometerTypeUnknown);
    // The converter width is the one default that is neither zero nor empty.
    EXPECT_EQ(description.ADConverterBits, 16);
    EXPECT_EQ(description.SpectrometerWavelengthMin, 0.0);
    EXPECT_EQ(description.SpectrometerWavelengthMax, 0.0);
    EXPECT_EQ(description.SpectrometerWavelengthRamanLaser, 0.0);
    EXPECT_EQ(description.GetTypeName(), L"SpectrometerDescription");
}

TEST(SpectrometerDescription, StoresItsArguments) {
    // Nonzero wavelengths are passed, so the values given should come back unchanged whatever the
    // table holds for this type.
    const SpectrometerDescription description(L"P", L"D", L"C", L"F", SlitIdStandard135, {4, 7}, 12, 1e-06,
                                              2e-06, 5e-07, SpectrometerTypeModel03);
    EXPECT_EQ(description.PolychromatorSerial, L"P");
    EXPECT_EQ(description.DetectorSerial, L"D");
    EXPECT_EQ(description.ControllerSerial, L"C");
    EXPECT_EQ(description.ControllerFirmwareVersion, L"F");
    EXPECT_EQ(description.SlitID, SlitIdStandard135);
    EXPECT_EQ(description.PixelToCorrect, (std::vector<std::int32_t>{4, 7}));
    EXPECT_EQ(description.ADConverterBits, 12);
    EXPECT_EQ(description.SpectrometerWavelengthMin, 1e-06);
    EXPECT_EQ(description.SpectrometerWavelengthMax, 2e-06);
    EXPECT_EQ(description.SpectrometerWavelengthRamanLaser, 5e-07);
    EXPECT_EQ(description.SpectrometerType, SpectrometerTypeModel03);
}

// One row of the table. It holds the type and the three wavelengths passed in, then the three
// expected after construction; name becomes the test's suffix.
struct CompletionCase {
    const char* name;
    SpectrometerType type;
    double min, max, laser;
    double expectedMin, expectedMax, expectedLaser;
};

class Completion : public testing::TestWithParam<CompletionCase> {};

TEST_P(Completion, FillsZeroWavelengthsFromTheTable) {
    const auto& c = GetParam();
    const SpectrometerDescription description(L"", L"", L"", L"", SlitIdNone, {}, 16, c.min, c.max, c.laser,
                                              c.type);
    // Compares exactly, except that an expected NaN matches any NaN, since NaN == NaN is false and
    // EXPECT_EQ would fail.
    const auto same = [](double actual, double expected) {
        return std::isnan(expected) ? std::isnan(actual) : actual == expected;
    };
    EXPECT_PRED2(same, description.SpectrometerWavelengthMin, c.expectedMin);
    EXPECT_PRED2(same, description.SpectrometerWavelengthMax, c.expectedMax);
    EXPECT_PRED2(same, description.SpectrometerWavelengthRamanLaser, c.expectedLaser);
}

// Min and max are completed as a pair: if either is zero, both come from the table, as the
// OnlyMinimumZero and OnlyMaximumZero rows show. The laser line is completed on its own. Model12
// and the unknown type keep what they were given, zeros included.
INSTANTIATE_TEST_SUITE_P(
    SpectrometerDescription, Completion,
    testing::Values(
        CompletionCase{"RamanModelFromZeros", SpectrometerTypeModel06, 0, 0, 0, 7.85e-07, 1.05e-06, 7.85e-07},
        CompletionCase{"ModelWithoutWavelengths", SpectrometerTypeModel12, 0, 0, 0, 0, 0, 0},
        CompletionCase{"UnknownTypeKeepsItsValues", SpectrometerTypeUnknown, 0, 3e-06, 0, 0, 3e-06, 0},
        CompletionCase{"OnlyMinimumZeroReplacesBoth", SpectrometerTypeModel01, 0, 3e-06, 0, 8.5e-07, 1.65e-06,
                       0},
        CompletionCase{"OnlyMaximumZeroReplacesBoth", SpectrometerTypeModel01, 3e-07, 0, 0, 8.5e-07, 1.65e-06,
                       0},
        CompletionCase{"GivenRangeStays", SpectrometerTypeModel06, 1e-06, 2e-06, 0, 1e-06, 2e-06, 7.85e-07},
        CompletionCase{"GivenLaserStays", SpectrometerTypeModel06, 0, 0, 6e-07, 7.85e-07, 1.05e-06, 6e-07},
        CompletionCase{"NaNIsNotZero", SpectrometerTypeModel06, c_nan, 2e-06, c_nan, c_nan, 2e-06, c_nan}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
} // namespace Tavrin::Kyt::Common
