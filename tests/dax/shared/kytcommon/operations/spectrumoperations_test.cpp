/*
 * Tests Spectrum's operations: X-unit conversion through the calibration polynomials, replacing
 * the axis, element-wise arithmetic, dark correction, counts per second, percent of maximum,
 * absorbance and the other ratios, and resampling. The operations checked here return a new
 * Spectrum and leave the sample they were called on unchanged. A ratio can still replace zeros in
 * the reference it is given. Each processing step adds an entry to Operations(), while an X
 * conversion adds none. A same-unit conversion and a repeated normalisation hand back the source's
 * data. Failed preconditions are matched by the quoted check expression and the function that
 * raised them.
 */
#include "spectrum.h"

#include "operationstestsupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace Tavrin::Kyt::Common {
namespace {

using testing::ElementsAre;
using Testing::ExpectCheckFailure;
using Testing::ExpectMessage;
using Testing::MakeSpectrum;
using Testing::SpectrumSetup;

constexpr double c_nan = std::numeric_limits<double>::quiet_NaN();
// The laser wavelength in metres, 785 nm.
constexpr double c_ramanLaser = 7.85e-07;
// 0.01 / 7.85e-07: the laser line in cm^-1.
constexpr double c_laserWavenumber = 12738.853503184713;
const std::wstring c_spectrum = L"Tavrin::Kyt::Common::Spectrum::";
// This message is raised with no location, which is why it is checked without a function below.
const std::wstring c_noRamanLaser = L"XUnitRamanshift possible with Raman spectrometer only";

// Pixel to metres and back: lambda = 5e-07 + 1e-09 * pixel.
SpectrumSetup Calibrated(std::vector<double> y, double ramanLaser = 0.0) {
    // P maps a pixel to metres and Q maps metres back to a pixel. Pixel 10 gives 5e-07 + 10 *
    // 1e-09 = 5.1e-07. Then -500 + 1e9 * 5.1e-07 gives 10 again.
    return {.Y = std::move(y), .RamanLaser = ramanLaser, .P = {5e-07, 1e-09}, .Q = {-500.0, 1e9}};
}

// NaN is expected to match NaN. Other values must agree within 1e-9, scaled by their size once it
// is above 1.
void ExpectValues(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (std::isnan(expected[i])) {
            EXPECT_TRUE(std::isnan(actual[i])) << "value " << i;
        } else {
            EXPECT_NEAR(actual[i], expected[i], 1e-9 * std::max(1.0, std::abs(expected[i]))) << "value " << i;
        }
    }
}

// Each case gives a source axis and values, the target unit, and the expected axis and values
// after conversion.
struct ConversionCase {
    const char* Name;
    XUnit From;
    std::vector<double> X;
    std::vector<double> Y;
    XUnit To;
    std::vector<double> ExpectedX;
    std::vector<double> ExpectedY;
};

class UnitConversion : public testing::TestWithParam<ConversionCase> {};

// The results show that converted axes come out ascending. Where the conversion reverses the
// order, Y is reversed with it. For example, 5e-07 and 1e-06 m give 20000 and 10000 cm^-1, so the
// output is 10000, 20000 with Y as 2, 1.
TEST_P(UnitConversion, GivesTheKnownAxis) {
    const ConversionCase& conversion = GetParam();
    // WithX sets the given unit and values as the source axis, so each case can start from any
    // unit.
    const Spectrum source =
        MakeSpectrum(Calibrated(conversion.Y, c_ramanLaser)).WithX(conversion.From, conversion.X);

    const Spectrum converted = source.WithXUnit(conversion.To);

    EXPECT_EQ(converted.XUnit(), conversion.To);
    ExpectValues(converted.X(), conversion.ExpectedX);
    ExpectValues(converted.Y(), conversion.ExpectedY);
    // A unit conversion changes no values of Y, so it adds no operation.
    EXPECT_TRUE(converted.Operations().empty());
    // The source keeps its own axis and values.
    EXPECT_EQ(source.X(), conversion.X);
    EXPECT_EQ(source.Y(), conversion.Y);
}

INSTANTIATE_TEST_SUITE_P(
    Axes, UnitConversion,
    testing::Values(ConversionCase{"PixelsToNanometres",
                                   XUnitPixel,
                                   {0.0, 10.0},
                                   {1.0, 2.0},
                                   XUnitNanometers,
                                   {500.0, 510.0},
                                   {1.0, 2.0}},
                    ConversionCase{"NanometresToPixels",
                                   XUnitNanometers,
                                   {500.0, 510.0},
                                   {1.0, 2.0},
                                   XUnitPixel,
                                   {0.0, 10.0},
                                   {1.0, 2.0}},
                    ConversionCase{"MetresToWavenumbers",
                                   XUnitMeters,
                                   {5e-07, 1e-06},
                                   {1.0, 2.0},
                                   XUnitWavenumber,
                                   {10000.0, 20000.0},
                                   {2.0, 1.0}},
                    ConversionCase{"WavenumbersToNanometres",
                                   XUnitWavenumber,
                                   {10000.0, 20000.0},
                                   {1.0, 2.0},
                                   XUnitNanometers,
                                   {500.0, 1000.0},
                                   {2.0, 1.0}},
                    ConversionCase{"MetresToRamanshift",
                                   XUnitMeters,
                                   {c_ramanLaser, 8e-07},
                                   {1.0, 2.0},
                                   XUnitRamanshift,
                                   {0.0, c_laserWavenumber - 12500.0},
                                   {1.0, 2.0}},
                    ConversionCase{"RamanshiftToNanometres",
                                   XUnitRamanshift,
                                   {0.0, c_laserWavenumber - 12500.0},
                                   {1.0, 2.0},
                                   XUnitNanometers,
                                   {785.0, 800.0},
                                   {1.0, 2.0}},
                    ConversionCase{"WavenumbersToRamanshift",
                                   XUnitWavenumber,
                                   {10000.0, 12500.0},
                                   {1.0, 2.0},
                                   XUnitRamanshift,
                                   {c_laserWavenumber - 12500.0, c_laserWavenumber - 10000.0},
                                   {2.0, 1.0}},
                    ConversionCase{"PixelsToMetres",
                                   XUnitPixel,
                                   {0.0, 10.0},
                                   {1.0, 2.0},
                                   XUnitMeters,
                                   {5e-07, 5.1e-07},
                                   {1.0, 2.0}}),
    [](const testing::TestParamInfo<ConversionCase>& testCase) { return std::string(testCase.param.Name); });

// Wavenumbers fall as pixels rise, so the converted axis is sorted and Y reversed. Going back to
// pixels restores both.
TEST(WithXUnit, PixelsToWavenumbersAndBackRestoreTheSpectrum) {
    const Spectrum source = MakeSpectrum(Calibrated({5.0, 6.0, 7.0, 8.0}));

    const Spectrum wavenumbers = source.WithXUnit(XUnitWavenumber);
    const Spectrum back = wavenumbers.WithXUnit(XUnitPixel);

    EXPECT_LT(wavenumbers.X().front(), wavenumbers.X().back());
    EXPECT_THAT(wavenumbers.Y(), ElementsAre(8.0, 7.0, 6.0, 5.0));
    ExpectValues(back.X(), {0.0, 1.0, 2.0, 3.0});
    EXPECT_EQ(back.Y(), source.Y());
}

struct PolynomialCase {
    std::vector<double> P;
    double ExpectedAtPixel10;
};

class Calibration : public testing::TestWithParam<PolynomialCase> {};

// The coefficients start with the constant term. For example, {5e-07, 1e-09, 1e-12} at pixel 10
// gives 5e-07 + 1e-08 + 1e-10 = 5.101e-07. An empty polynomial gives 0.
TEST_P(Calibration, EvaluatesThePolynomialFromTheConstantTermUp) {
    const Spectrum pixels = MakeSpectrum({.Y = std::vector<double>(11, 1.0), .P = GetParam().P});

    const Spectrum metres = pixels.WithXUnit(XUnitMeters);

    // The tolerance is tiny because the values are on the scale of 1e-07 metres.
    EXPECT_NEAR(metres.X()[10], GetParam().ExpectedAtPixel10, 1e-22);
}

INSTANTIATE_TEST_SUITE_P(Degrees, Calibration,
                         testing::Values(PolynomialCase{{}, 0.0}, PolynomialCase{{7e-07}, 7e-07},
                                         PolynomialCase{{5e-07, 1e-09}, 5.1e-07},
                                         PolynomialCase{{5e-07, 1e-09, 1e-12}, 5.101e-07},
                                         PolynomialCase{{5e-07, 0.0, 0.0, 1e-13}, 5.001e-07}));

TEST(WithXUnit, SameUnitIsAPlainCopyEvenWithoutProperties) {
    SpectrumSetup setup = Calibrated({1.0, 2.0});
    setup.WithProperties = false;
    const Spectrum source = MakeSpectrum(setup);

    const Spectrum copy = source.WithXUnit(XUnitPixel);

    // Asking for the unit the spectrum already has shares the source's storage. It needs no
    // properties, because nothing is computed.
    EXPECT_EQ(&copy.X(), &source.X());
    EXPECT_EQ(&copy.Y(), &source.Y());
}

TEST(WithXUnit, RefusesToConvertWithoutProperties) {
    SpectrumSetup setup = Calibrated({1.0, 2.0});
    setup.WithProperties = false;
    const Spectrum source = MakeSpectrum(setup);

    // Any real conversion needs the spectrometer properties, and the check raised names the
    // missing part.
    ExpectCheckFailure([&] { source.WithXUnit(XUnitNanometers); }, L"m_x && m_spectrometerProperties",
                       c_spectrum + L"WithXUnit");
}

TEST(WithXUnit, RamanshiftNeedsARamanLaserInBothDirections) {
    const Spectrum pixels = MakeSpectrum(Calibrated({1.0, 2.0}));
    // Setting a Raman-shift axis directly is allowed without a laser. Only a conversion to or from
    // it needs one.
    const Spectrum shifts = pixels.WithX(XUnitRamanshift, {100.0, 200.0});

    // Calibrated leaves the laser at 0, so converting either way gives the message.
    ExpectMessage([&] { pixels.WithXUnit(XUnitRamanshift); }, c_noRamanLaser);
    ExpectMessage([&] { shifts.WithXUnit(XUnitNanometers); }, c_noRamanLaser);
}

TEST(WithXUnit, RefusesUnknownUnits) {
    // The check shows that a conversion first brings the axis to metres and then to a known target
    // unit.
    const std::wstring check = L"result.m_xUnit == XUnitMeters && (xUnit == XUnitNanometers || xUnit == "
                               L"XUnitPixel || xUnit == XUnitWavenumber || xUnit == XUnitRamanshift)";
    const auto unknown = static_cast<XUnit>(7);
    const Spectrum pixels = MakeSpectrum(Calibrated({1.0, 2.0}));

    ExpectCheckFailure(
        [&] {
            // An unknown source unit fails on the way to metres. An unknown target fails on the
            // second half, under the same check.
            pixels.WithX(unknown, {1.0, 2.0}).WithXUnit(XUnitMeters);
        },
        check, c_spectrum + L"WithXUnit");
    ExpectCheckFailure([&] { pixels.WithXUnit(unknown); }, check, c_spectrum + L"WithXUnit");
}

TEST(WithX, ReplacesTheAxisOfTheSameLength) {
    const Spectrum source = MakeSpectrum(Calibrated({1.0, 2.0}));

    const Spectrum replaced = source.WithX(XUnitNanometers, {400.0, 401.0});

    EXPECT_EQ(replaced.XUnit(), XUnitNanometers);
    EXPECT_THAT(replaced.X(), ElementsAre(400.0, 401.0));
    // Y is shared with the source, since only the axis changes.
    EXPECT_EQ(&replaced.Y(), &source.Y());
    EXPECT_THAT(source.X(), ElementsAre(0.0, 1.0));
    // The new axis must have as many points as Y.
    ExpectCheckFailure([&] { source.WithX(XUnitNanometers, {400.0}); }, L"m_y->size() == x.size()",
                       c_spectrum + L"WithX");
}

TEST(Arithmetic, WorksElementWiseAndRecordsTheStep) {
    const Spectrum lhs = MakeSpectrum({.Y = {6.0, 8.0}});
    const Spectrum rhs = MakeSpectrum({.Y = {2.0, 4.0}});

    const Spectrum quotient = lhs / rhs;
    const Spectrum difference = lhs - rhs;
    const Spectrum scaled = lhs * 2.5;
    const Spectrum divided = lhs / 4.0;

    EXPECT_THAT(quotient.Y(), ElementsAre(3.0, 2.0));
    EXPECT_THAT(quotient.Operations(), ElementsAre(Operation::Div));
    EXPECT_THAT(difference.Y(), ElementsAre(4.0, 4.0));
    EXPECT_THAT(difference.Operations(), ElementsAre(Operation::Sub));
    EXPECT_THAT(scaled.Y(), ElementsAre(15.0, 20.0));
    EXPECT_THAT(scaled.Operations(), ElementsAre(Operation::Scale));
    EXPECT_THAT(divided.Y(), ElementsAre(1.5, 2.0));
    // Each step is recorded, so two divisions by a number leave two Scale entries.
    EXPECT_THAT((divided / 2.0).Operations(), ElementsAre(Operation::Scale, Operation::Scale));
    // The operands are unchanged, and no step is recorded on them.
    EXPECT_THAT(lhs.Y(), ElementsAre(6.0, 8.0));
    EXPECT_TRUE(lhs.Operations().empty());
}

TEST(Arithmetic, RefusesSpectraOfDifferentLengths) {
    const Spectrum lhs = MakeSpectrum({.Y = {6.0, 8.0}});
    const Spectrum rhs = MakeSpectrum({.Y = {2.0}});

    ExpectCheckFailure([&] { lhs / rhs; }, L"Y.size() == rhs.Y.size()", c_spectrum + L"BinaryOperatorHelper");
    // Dark correction subtracts through the same helper, so it refuses different lengths with the
    // same check.
    ExpectCheckFailure([&] { lhs.DarkCorrected(rhs, false); }, L"Y.size() == rhs.Y.size()",
                       c_spectrum + L"BinaryOperatorHelper");
}

struct DarkCase {
    double DarkIntegrationTime;
    bool Skip;
    bool Accepted;
};

class DarkCorrection : public testing::TestWithParam<DarkCase> {};

// A relative difference of 5e-07 between integration times is accepted, while 2e-06 in either
// direction is refused. A time of zero is refused. Skip lets 0.1001 s pass against 0.1 s.
TEST_P(DarkCorrection, ComparesIntegrationTimesWithinTheTolerance) {
    const Spectrum sample = MakeSpectrum({.Y = {10.0, 20.0}, .IntegrationTime = 0.1});
    const Spectrum dark = MakeSpectrum({.Y = {1.0, 2.0}, .IntegrationTime = GetParam().DarkIntegrationTime});

    if (GetParam().Accepted) {
        const Spectrum corrected = sample.DarkCorrected(dark, GetParam().Skip);
        EXPECT_THAT(corrected.Y(), ElementsAre(9.0, 18.0));
        EXPECT_THAT(corrected.Operations(), ElementsAre(Operation::Sub));
        // Subtracting the dark keeps the unit as counts.
        EXPECT_EQ(corrected.YUnit(), YUnitCounts);
    } else {
        ExpectCheckFailure([&] { sample.DarkCorrected(dark, GetParam().Skip); },
                           L"IsEqualIntegrationTime(m_acquisitionParameters->IntegrationTime, "
                           L"dark.m_acquisitionParameters->IntegrationTime)",
                           c_spectrum + L"DarkCorrected");
    }
}

INSTANTIATE_TEST_SUITE_P(Times, DarkCorrection,
                         testing::Values(DarkCase{0.1, false, true},
                                         DarkCase{0.1 * (1.0 + 5e-07), false, true},
                                         DarkCase{0.1 * (1.0 + 2e-06), false, false},
                                         DarkCase{0.1 * (1.0 - 2e-06), false, false},
                                         DarkCase{0.1001, false, false}, DarkCase{0.1001, true, true},
                                         DarkCase{0.0, false, false}));

TEST(DarkCorrection, RefusesOtherUnitsAndMissingAcquisitionParameters) {
    const Spectrum counts = MakeSpectrum({.Y = {10.0, 20.0}});
    const Spectrum perSecond = counts.CountsPerSecond();
    const Spectrum unknownAcquisition = MakeSpectrum({.Y = {1.0, 2.0}, .WithAcquisitionParameters = false});

    // Both spectra must be in counts and both need acquisition parameters. The raised check names
    // the side that fails.
    ExpectCheckFailure([&] { perSecond.DarkCorrected(counts, true); },
                       L"m_yUnit == YUnitCounts && dark.m_yUnit == YUnitCounts",
                       c_spectrum + L"DarkCorrected");
    ExpectCheckFailure([&] { counts.DarkCorrected(perSecond, true); },
                       L"m_yUnit == YUnitCounts && dark.m_yUnit == YUnitCounts",
                       c_spectrum + L"DarkCorrected");
    ExpectCheckFailure([&] { unknownAcquisition.DarkCorrected(counts, true); }, L"m_acquisitionParameters",
                       c_spectrum + L"DarkCorrected");
    ExpectCheckFailure([&] { counts.DarkCorrected(unknownAcquisition, true); },
                       L"dark.m_acquisitionParameters", c_spectrum + L"DarkCorrected");
}

TEST(CountsPerSecond, DividesByTheIntegrationTimeOnce) {
    const Spectrum counts = MakeSpectrum({.Y = {2.0, 4.0}, .IntegrationTime = 0.5});

    // 2 and 4 counts in 0.5 s give 4 and 8 counts per second.
    const Spectrum perSecond = counts.CountsPerSecond();
    const Spectrum again = perSecond.CountsPerSecond();

    EXPECT_THAT(perSecond.Y(), ElementsAre(4.0, 8.0));
    EXPECT_EQ(perSecond.YUnit(), YUnitCountsPerSecond);
    EXPECT_THAT(perSecond.Operations(), ElementsAre(Operation::CountsPerSecond));
    // Calling it again on counts per second returns the same data and adds no second step.
    EXPECT_EQ(&again.Y(), &perSecond.Y());
    EXPECT_EQ(again.Operations(), perSecond.Operations());
}

TEST(CountsPerSecond, RefusesOtherUnitsAndMissingAcquisitionParameters) {
    const Spectrum percent = MakeSpectrum({.Y = {2.0}}).PercentOfMaximum();
    const Spectrum unknownAcquisition = MakeSpectrum({.Y = {2.0}, .WithAcquisitionParameters = false});

    ExpectCheckFailure([&] { percent.CountsPerSecond(); }, L"m_yUnit == YUnitCounts",
                       c_spectrum + L"CountsPerSecond");
    ExpectCheckFailure([&] { unknownAcquisition.CountsPerSecond(); }, L"m_acquisitionParameters",
                       c_spectrum + L"CountsPerSecond");
}

TEST(PercentOfMaximum, ScalesByTheFullConverterRange) {
    // The full range is 2^bits, so 65536 is 100% at 16 bits, and 4096 is 100% at 12 bits.
    const Spectrum sixteenBits = MakeSpectrum({.Y = {65536.0, 32768.0, 0.0}, .ConverterBits = 16});
    const Spectrum twelveBits = MakeSpectrum({.Y = {4096.0}, .ConverterBits = 12});

    const Spectrum percent = sixteenBits.PercentOfMaximum();

    EXPECT_THAT(percent.Y(), ElementsAre(100.0, 50.0, 0.0));
    EXPECT_EQ(percent.YUnit(), YUnitPercent);
    EXPECT_THAT(percent.Operations(), ElementsAre(Operation::PercentOfMaximum));
    EXPECT_THAT(twelveBits.PercentOfMaximum().Y(), ElementsAre(100.0));
    // Applying it again to a percent spectrum returns the same data.
    EXPECT_EQ(&percent.PercentOfMaximum().Y(), &percent.Y());
}

TEST(PercentOfMaximum, RefusesOtherUnitsAndAMissingDescription) {
    const Spectrum perSecond = MakeSpectrum({.Y = {2.0}}).CountsPerSecond();

    ExpectCheckFailure([&] { perSecond.PercentOfMaximum(); }, L"m_yUnit == YUnitCounts",
                       c_spectrum + L"PercentOfMaximum");
    // A default Spectrum has no spectrometer description, which holds the converter bits.
    ExpectCheckFailure([] { Spectrum().PercentOfMaximum(); }, L"m_spectrometerDescription",
                       c_spectrum + L"PercentOfMaximum");
}

TEST(Absorbance, KnownValuesWithinTheConverterCeiling) {
    // Worked values: 100 / 100 gives 0. A ratio of 0, a negative ratio, and 1e-03 / 1000 = 1e-06
    // (which would give 6) are all capped at log10(65535), about 4.82. NaN passes through, and 1 /
    // 10 gives 1.
    const Spectrum sample = MakeSpectrum({.Y = {100.0, 0.0, 50.0, 1e-3, -5.0, c_nan, 1.0}});
    const Spectrum reference = MakeSpectrum({.Y = {100.0, 10.0, 0.0, 1000.0, 10.0, 10.0, 10.0}});
    const Spectrum referenceCopy = reference;
    const double ceiling = std::log10(65535.0);

    const Spectrum absorbance = sample.Absorbance(reference);

    // 50 / 1e-05 after the zero of the reference is replaced; 1e-06 gives 6, above the ceiling.
    ExpectValues(absorbance.Y(), {0.0, ceiling, -std::log10(5e6), ceiling, ceiling, c_nan, 1.0});
    EXPECT_EQ(absorbance.YUnit(), YUnitAbsorbance);
    EXPECT_THAT(absorbance.Operations(), ElementsAre(Operation::Absorbance));
    // The zero is replaced in the reference itself, and the copy made earlier sees it too, so the
    // two share storage.
    EXPECT_EQ(reference.Y()[2], 1e-05);
    EXPECT_EQ(referenceCopy.Y()[2], 1e-05);
    // The sample's zero is left alone, since only reference zeros are replaced.
    EXPECT_EQ(sample.Y()[1], 0.0);
}

struct RatioCase {
    const char* Name;
    std::function<Spectrum(const Spectrum&, const Spectrum&)> Apply;
    YUnit Unit;
    Operation Step;
    std::vector<double> Expected;
};

class Ratio : public testing::TestWithParam<RatioCase> {};

TEST_P(Ratio, GivesItsValuesUnitAndStep) {
    // Ratios are 0.5, 0.75, 0 and 1. Kubelka-Munk is (1 - R)^2 / (2R), so R = 0.5 gives 0.25 and R
    // = 1 gives 0.
    const Spectrum sample = MakeSpectrum({.Y = {1.0, 3.0, 0.0, 2.0}});
    const Spectrum reference = MakeSpectrum({.Y = {2.0, 4.0, 5.0, 2.0}});

    const Spectrum result = GetParam().Apply(sample, reference);

    ExpectValues(result.Y(), GetParam().Expected);
    EXPECT_EQ(result.YUnit(), GetParam().Unit);
    EXPECT_THAT(result.Operations(), ElementsAre(GetParam().Step));
}

INSTANTIATE_TEST_SUITE_P(
    Quantities, Ratio,
    testing::Values(RatioCase{"Reflectance",
                              [](const Spectrum& s, const Spectrum& r) { return s.Reflectance(r); },
                              YUnitReflectance,
                              Operation::Reflectance,
                              {0.5, 0.75, 0.0, 1.0}},
                    RatioCase{"Transmittance",
                              [](const Spectrum& s, const Spectrum& r) { return s.Transmittance(r); },
                              YUnitTransmittance,
                              Operation::Transmittance,
                              {0.5, 0.75, 0.0, 1.0}},
                    // A ratio of 0 counts as 1e-05.
                    RatioCase{"KubelkaMunk",
                              [](const Spectrum& s, const Spectrum& r) { return s.KubelkaMunk(r); },
                              YUnitKubelkaMunk,
                              Operation::KubelkaMunk,
                              {0.25, 0.0625 / 1.5, 0.99999 * 0.99999 / 2e-05, 0.0}}),
    [](const testing::TestParamInfo<RatioCase>& testCase) { return std::string(testCase.param.Name); });

TEST(CheckReference, RefusesOtherUnitsAndMissingAcquisitionParameters) {
    const Spectrum counts = MakeSpectrum({.Y = {1.0}});
    const Spectrum perSecond = counts.CountsPerSecond();
    const Spectrum unknownAcquisition = MakeSpectrum({.Y = {1.0}, .WithAcquisitionParameters = false});
    // All four ratios share one reference check, which wants counts on both sides and acquisition
    // parameters on both.
    const std::wstring units = L"m_yUnit == YUnitCounts && reference.m_yUnit == YUnitCounts";

    ExpectCheckFailure([&] { perSecond.Absorbance(counts); }, units, c_spectrum + L"CheckReference");
    ExpectCheckFailure([&] { counts.Reflectance(perSecond); }, units, c_spectrum + L"CheckReference");
    ExpectCheckFailure([&] { unknownAcquisition.Transmittance(counts); }, L"m_acquisitionParameters",
                       c_spectrum + L"CheckReference");
    ExpectCheckFailure([&] { counts.KubelkaMunk(unknownAcquisition); }, L"reference.m_acquisitionParameters",
                       c_spectrum + L"CheckReference");
}

TEST(Resample, EqualCountsWithoutFilterReproduceTheSpectrum) {
    std::vector<double> y(32);
    for (std::size_t i = 0; i < y.size(); ++i) {
        // A smooth cosine that the resampling should reproduce exactly when nothing changes.
        y[i] = 50.0 + 30.0 * std::cos(0.4 * static_cast<double>(i));
    }
    const Spectrum source = MakeSpectrum(Calibrated(y));
    // Same source and destination count on the pixel axis, with fill-factor compensation off, so
    // the values should come back unchanged.
    const ResamplingParameters parameters(32, XUnitPixel, 0.0, 0.0, false, 10.0, 8, 32);

    const Spectrum resampled = source.Resample(parameters);

    ExpectValues(resampled.Y(), y);
    EXPECT_EQ(resampled.X(), source.X());
    EXPECT_EQ(resampled.XUnit(), XUnitPixel);
    EXPECT_EQ(resampled.YUnit(), YUnitCounts);
    EXPECT_THAT(resampled.Operations(), ElementsAre(Operation::Resampling));
    // The result records the parameters it was resampled with.
    EXPECT_EQ(resampled.ResamplingParameters().ExtendedCount, 8);
    EXPECT_FALSE(resampled.ResamplingParameters().FillFactorCompensation);
}

TEST(Resample, GaussianBandOntoRamanShiftsMatchesTheAnalyticBand) {
    // pixel = (lambda - 8e-07) / 1e-09; a band of width 6 pixels at pixel 256.3.
    constexpr double firstWavelength = 8e-07;
    constexpr double dispersion = 1e-09;
    const auto band = [](double pixel) {
        const double offset = (pixel - 256.3) / 6.0;
        return 1000.0 * std::exp(-0.5 * offset * offset);
    };
    std::vector<double> y(512);
    for (std::size_t i = 0; i < y.size(); ++i) {
        y[i] = band(static_cast<double>(i));
    }
    const Spectrum source = MakeSpectrum({.Y = y,
                                          .RamanLaser = c_ramanLaser,
                                          .P = {firstWavelength, dispersion},
                                          .Q = {-firstWavelength / dispersion, 1.0 / dispersion}});
    // Pixels 200 to 312; the source count is the spectrum's own whatever the parameters say.
    const ResamplingParameters parameters(200, XUnitRamanshift, 1.0e-06, 1.112e-06, false, 10.0, 128, 0);

    const Spectrum resampled = source.Resample(parameters);

    EXPECT_EQ(resampled.XUnit(), XUnitRamanshift);
    ASSERT_EQ(resampled.Y().size(), 200U);
    // The axis runs from the shift of the minimum wavelength to that of the maximum.
    EXPECT_NEAR(resampled.X().front(), c_laserWavenumber - 0.01 / 1.0e-06, 1e-6);
    EXPECT_NEAR(resampled.X().back(), c_laserWavenumber - 0.01 / 1.112e-06, 1e-6);
    for (std::size_t j = 0; j < resampled.Y().size(); ++j) {
        // Each shift is turned back to a wavelength, then to a pixel, so the analytic band can be
        // evaluated at that point.
        const double wavelength = 0.01 / (c_laserWavenumber - resampled.X()[j]);
        EXPECT_NEAR(resampled.Y()[j], band((wavelength - firstWavelength) / dispersion), 1e-6)
            << "point " << j;
    }
    EXPECT_EQ(resampled.ResamplingParameters().XUnit, XUnitRamanshift);
    EXPECT_EQ(resampled.ResamplingParameters().SourceCount, 0);
    EXPECT_THAT(resampled.Operations(), ElementsAre(Operation::Resampling));
}

TEST(Resample, RefusesASecondResamplingAndMissingProperties) {
    const ResamplingParameters parameters(16, XUnitPixel, 0.0, 0.0, false, 10.0, 4, 16);
    const Spectrum resampled = MakeSpectrum(Calibrated(std::vector<double>(16, 1.0))).Resample(parameters);
    SpectrumSetup withoutProperties = Calibrated(std::vector<double>(16, 1.0));
    withoutProperties.WithProperties = false;

    // A spectrum already resampled refuses a second resampling.
    ExpectCheckFailure([&] { resampled.Resample(parameters); }, L"!bResampled", c_spectrum + L"Resample");
    // Resampling needs the spectrometer properties.
    ExpectCheckFailure([&] { MakeSpectrum(withoutProperties).Resample(parameters); },
                       L"m_spectrometerProperties", c_spectrum + L"Resample");
}

TEST(Resample, RefusesACountBeforeAllocatingForIt) {
    const Spectrum source = MakeSpectrum(Calibrated(std::vector<double>(16, 1.0)));

    // A count of -1 is refused by the range check in SuperSampling before any memory is set aside
    // for it.
    ExpectCheckFailure(
        [&] { source.Resample(ResamplingParameters(-1, XUnitPixel, 0.0, 0.0, false, 10.0, 4, 16)); },
        L"IsValueInRange(g_minTransSamplePointCount, g_maxTransSamplePointCount, newVal)",
        L"Tavrin::Kyt::Common::SuperSampling::SetTransSamplePointCount");
}

} // namespace
} // namespace Tavrin::Kyt::Common
