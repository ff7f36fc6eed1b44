/*
 * Tests ResamplingParameters equality and the WithSourceCount and WithXUnit copy helpers. Equality
 * compares each field that decides the resampling. The wavelength limits are ignored on a pixel
 * axis. A NaN field makes two copies unequal, yet an object still equals itself. The helpers
 * return a copy with exactly one field replaced and leave their input unchanged.
 */
#include "resamplingparametersoperations.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace Tavrin::Kyt::Common {
namespace {

constexpr double c_nan = std::numeric_limits<double>::quiet_NaN();

// Name labels the generated test. Unit is the base's X unit, Change edits the copy, and Equal is
// the expected outcome of the comparison.
struct EqualityCase {
    const char* Name;
    XUnit Unit;
    std::function<void(ResamplingParameters&)> Change;
    bool Equal;
};

class Equality : public testing::TestWithParam<EqualityCase> {};

TEST_P(Equality, ComparesWhatDecidesTheResampling) {
    // The arguments in order are destination count, X unit, wavelength minimum and maximum,
    // fill-factor compensation, decay, extended count, source count.
    const ResamplingParameters base(128, GetParam().Unit, 9e-07, 1.6e-06, true, 10.0, 64, 256);
    ResamplingParameters other(base);
    GetParam().Change(other);

    // Both operators are checked, and in both orders, so the comparison must be symmetric and !=
    // must be its exact opposite.
    EXPECT_EQ(base == other, GetParam().Equal);
    EXPECT_EQ(base != other, !GetParam().Equal);
    EXPECT_EQ(other == base, GetParam().Equal);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, Equality,
    testing::Values(
        EqualityCase{"Copy", XUnitNanometers, [](auto&) {}, true},
        EqualityCase{"SourceCount", XUnitPixel, [](auto& p) { p.SourceCount = 255; }, false},
        EqualityCase{"DestinationCount", XUnitPixel, [](auto& p) { p.DestinationCount = 127; }, false},
        EqualityCase{"Unit", XUnitNanometers, [](auto& p) { p.XUnit = XUnitMeters; }, false},
        EqualityCase{"WavelengthMin", XUnitNanometers, [](auto& p) { p.WavelengthMin = 9.1e-07; }, false},
        EqualityCase{"WavelengthMax", XUnitWavenumber, [](auto& p) { p.WavelengthMax = 1.5e-06; }, false},
        EqualityCase{"WavelengthsOnPixelAxis", XUnitPixel,
                     [](auto& p) {
                         // On a pixel axis even a NaN minimum and a zero maximum still compare
                         // equal, since the wavelength limits do not count there.
                         p.WavelengthMin = c_nan;
                         p.WavelengthMax = 0.0;
                     },
                     true},
        EqualityCase{"FillFactorCompensation", XUnitPixel, [](auto& p) { p.FillFactorCompensation = false; },
                     false},
        EqualityCase{"Decay", XUnitPixel, [](auto& p) { p.Decay = 10.5; }, false},
        EqualityCase{"ExtendedCount", XUnitPixel, [](auto& p) { p.ExtendedCount = 63; }, false},
        EqualityCase{"NaNDecay", XUnitPixel, [](auto& p) { p.Decay = c_nan; }, false}),
    [](const testing::TestParamInfo<EqualityCase>& testCase) { return std::string(testCase.param.Name); });

// NaN never equals NaN, so a copy with NaN fields is unequal. Equality with itself must therefore
// hold by some other means than comparing field by field.
TEST(Equality, NaNIsUnequalToAnEqualCopyButAnObjectEqualsItself) {
    const ResamplingParameters parameters(128, XUnitMeters, c_nan, 1.6e-06, true, c_nan, 64, 256);
    const ResamplingParameters copy(parameters);

    EXPECT_FALSE(parameters == copy);
    EXPECT_TRUE(parameters == parameters);
}

TEST(ResamplingParametersCopies, ReplaceOneFieldOnly) {
    const ResamplingParameters parameters(128, XUnitNanometers, 9e-07, 1.6e-06, true, 10.0, 64, 256);

    // Each helper is checked by replacing a field and then putting back the old value, which must
    // give the original again.
    const ResamplingParameters counted = WithSourceCount(parameters, 512);
    const ResamplingParameters inWavenumbers = WithXUnit(parameters, XUnitWavenumber);

    EXPECT_EQ(counted.SourceCount, 512);
    EXPECT_EQ(WithSourceCount(counted, 256), parameters);
    EXPECT_EQ(inWavenumbers.XUnit, XUnitWavenumber);
    EXPECT_EQ(WithXUnit(inWavenumbers, XUnitNanometers), parameters);
    // The original keeps its source count and unit after both copies are made.
    EXPECT_EQ(parameters.SourceCount, 256);
    EXPECT_EQ(parameters.XUnit, XUnitNanometers);
}

} // namespace
} // namespace Tavrin::Kyt::Common
