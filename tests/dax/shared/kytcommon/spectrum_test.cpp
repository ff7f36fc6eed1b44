/*
 * Tests the Spectrum value type. It covers its two constructors, the empty default that operator>>
 * fills, the maximum absorbance derived from the converter width, and the With methods that return
 * changed copies. Spectra hold X, Y and their descriptors through shared pointers, so copies and
 * derived spectra share storage, which several tests check by comparing addresses. Description and
 * MakeSpectrum build the fixtures; constructor failures are caught with Raised and checked by
 * their text.
 */
#include "spectrum.h"

#include "support/raised.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace Tavrin::Kyt::Common {
namespace {

using testing::HasSubstr;
using TestSupport::Raised;

// A Model01 description with a 1e-06 to 2e-06 range; only the converter width varies, for the
// absorbance tests.
std::shared_ptr<const SpectrometerDescription> Description(std::int32_t bits = 16) {
    return std::make_shared<const SpectrometerDescription>(L"P1", L"D1", L"C1", L"", SlitIdStandard90,
                                                           std::vector<std::int32_t>{}, bits, 1e-06, 2e-06,
                                                           0.0, SpectrometerTypeModel01);
}

// Builds a counts spectrum over pixels with empty properties and default acquisition parameters.
// The description can be swapped, even for null, to test that the constructor refuses it.
Spectrum MakeSpectrum(std::vector<double> y,
                      std::shared_ptr<const SpectrometerDescription> description = Description()) {
    return Spectrum(YUnitCounts, std::move(y), Context(L"sample"), std::move(description),
                    std::make_shared<const SpectrometerProperties>(),
                    std::make_shared<const AcquisitionParametersBase>(), 36.5);
}

TEST(Spectrum, ConstructorPutsValuesOverPixels) {
    const auto description = Description();
    const auto properties = std::make_shared<const SpectrometerProperties>();
    const auto acquisition = std::make_shared<const AcquisitionParametersBase>(0.1, 3);
    const Spectrum spectrum(YUnitCountsPerSecond, {5.0, 6.0, 7.0}, Context(L"sample"), description,
                            properties, acquisition, 21.5);

    // A newly built spectrum takes version 2, the same version the empty spectrum reports.
    EXPECT_EQ(spectrum.Version(), 2);
    // With no axis given, X is the pixel index: 0, 1, 2 for three values.
    EXPECT_EQ(spectrum.X(), (std::vector<double>{0.0, 1.0, 2.0}));
    EXPECT_EQ(spectrum.Y(), (std::vector<double>{5.0, 6.0, 7.0}));
    EXPECT_EQ(spectrum.XUnit(), XUnitPixel);
    EXPECT_EQ(spectrum.YUnit(), YUnitCountsPerSecond);
    EXPECT_TRUE(spectrum.Operations().empty());
    EXPECT_EQ(spectrum.SpectrometerDescription(), description);
    EXPECT_EQ(spectrum.SpectrometerProperties(), properties);
    EXPECT_EQ(spectrum.AcquisitionParameters(), acquisition);
    EXPECT_EQ(spectrum.Context().Description, L"sample");
    EXPECT_EQ(spectrum.SensorTemperature(), 21.5);

    // The constructor derives resampling defaults from the spectrum. Both counts equal the number
    // of values (3), and the wavelength range is copied from the description; decay, compensation
    // and extended count are fixed.
    const ResamplingParameters& resampling = spectrum.ResamplingParameters();
    EXPECT_EQ(resampling.SourceCount, 3);
    EXPECT_EQ(resampling.DestinationCount, 3);
    EXPECT_EQ(resampling.XUnit, XUnitPixel);
    EXPECT_EQ(resampling.WavelengthMin, 1e-06);
    EXPECT_EQ(resampling.WavelengthMax, 2e-06);
    EXPECT_TRUE(resampling.FillFactorCompensation);
    EXPECT_EQ(resampling.Decay, 10.0);
    EXPECT_EQ(resampling.ExtendedCount, 256);
}

// The axis pointer is held, not copied: two spectra built over the same x report the very same
// vector.
TEST(Spectrum, ConstructorOverAGivenAxisSharesIt) {
    const auto x = std::make_shared<std::vector<double>>(std::vector<double>{850.0, 860.0});
    const auto makeOver = [&x](std::vector<double> y) {
        return Spectrum(XUnitNanometers, x, YUnitCounts, std::move(y), Context(L"sample"), Description(),
                        nullptr, nullptr, 21.5);
    };
    const Spectrum first = makeOver({5.0, 6.0});
    const Spectrum second = makeOver({7.0, 8.0});
    EXPECT_EQ(&first.X(), x.get());
    EXPECT_EQ(&second.X(), x.get());
    EXPECT_EQ(first.XUnit(), XUnitNanometers);
    EXPECT_EQ(second.Y(), (std::vector<double>{7.0, 8.0}));
    EXPECT_EQ(first.ResamplingParameters().SourceCount, 2);
    // A null axis with XUnitPixel falls back to generated pixel indices, here 0 and 1 for two
    // values.
    EXPECT_EQ(Spectrum(XUnitPixel, nullptr, YUnitCounts, {1.0, 2.0}, Context(L"s"), Description(), nullptr,
                       nullptr, 0.0)
                  .X(),
              (std::vector<double>{0.0, 1.0}));
    // A Y whose length differs from the shared axis (one value against two) is refused. The
    // assertion text quotes the failed condition.
    EXPECT_EQ(Raised([&] { makeOver({1.0}); }).GetText(),
              L"This condition is false:\n\n   'm_x->size() == m_y->size()'");
}

// Zero values give counts of zero, not the 256 that the default-constructed spectrum reports.
TEST(Spectrum, EmptyValuesGiveEmptyAxisAndZeroCounts) {
    const Spectrum spectrum = MakeSpectrum({});
    EXPECT_TRUE(spectrum.X().empty());
    EXPECT_TRUE(spectrum.Y().empty());
    EXPECT_EQ(spectrum.ResamplingParameters().SourceCount, 0);
    EXPECT_EQ(spectrum.ResamplingParameters().DestinationCount, 0);
}

TEST(Spectrum, MaxAbsorbanceFollowsTheConverterWidth) {
    // The expected ceiling is log10(2^bits - 1), so 8 bits gives log10(255) and 1 bit gives
    // log10(1) = 0. Widths of zero or below fall back to the 16-bit value.
    const std::pair<std::int32_t, double> cases[] = {
        {16, 4.8164733037652}, {0, 4.8164733037652}, {-4, 4.8164733037652}, {1, 0.0}, {8, std::log10(255.0)}};
    for (const auto& [bits, expected] : cases) {
        EXPECT_NEAR(MakeSpectrum({1.0}, Description(bits)).MaxAbsorbance(), expected, 1e-12) << bits;
    }
}

TEST(Spectrum, ConstructorRefusesANullDescription) {
    // A null description is caught inside the constructor, and the text names the member it was
    // stored in.
    const CTavrinException error = Raised([] { MakeSpectrum({1.0}, nullptr); });
    EXPECT_EQ(error.GetText(), L"This pointer is NULL:\n\n   'm_spectrometerDescription'");
    EXPECT_THAT(error.GetLocation(), HasSubstr(L"Tavrin::Kyt::Common::Spectrum::Spectrum"));
}

// The default spectrum has null descriptors and a NaN temperature, so it cannot be written; it
// exists to be filled by operator>>.
TEST(Spectrum, EmptySpectrumIsReadyForLoading) {
    const Spectrum spectrum;
    EXPECT_EQ(spectrum.Version(), 2);
    EXPECT_TRUE(spectrum.X().empty());
    EXPECT_TRUE(spectrum.Y().empty());
    EXPECT_EQ(spectrum.XUnit(), XUnitPixel);
    EXPECT_EQ(spectrum.YUnit(), YUnitCounts);
    EXPECT_TRUE(spectrum.Operations().empty());
    EXPECT_EQ(spectrum.SpectrometerDescription(), nullptr);
    EXPECT_EQ(spectrum.AcquisitionParameters(), nullptr);
    EXPECT_EQ(spectrum.SpectrometerProperties(), nullptr);
    EXPECT_EQ(spectrum.Context().Description, L"");
    // The timestamp is set when the spectrum is constructed, so it is nonzero even though nothing
    // else is filled.
    EXPECT_NE(Platform::ToUInt64(spectrum.Context().Timestamp), 0U);
    // Without a description the maximum absorbance is 0, not the 16-bit fallback used for widths
    // of zero or below.
    EXPECT_EQ(spectrum.MaxAbsorbance(), 0.0);
    EXPECT_TRUE(std::isnan(spectrum.SensorTemperature()));

    const ResamplingParameters& resampling = spectrum.ResamplingParameters();
    // With no values to count, resampling falls back to 256 points. Its range is 8.5e-07 to
    // 1.65e-06, the same pair the completion table gives Model01.
    EXPECT_EQ(resampling.SourceCount, 256);
    EXPECT_EQ(resampling.DestinationCount, 256);
    EXPECT_EQ(resampling.XUnit, XUnitPixel);
    EXPECT_EQ(resampling.WavelengthMin, 8.5e-07);
    EXPECT_EQ(resampling.WavelengthMax, 1.65e-06);
    EXPECT_TRUE(resampling.FillFactorCompensation);
    EXPECT_EQ(resampling.Decay, 10.0);
    EXPECT_EQ(resampling.ExtendedCount, 256);
}

// A copy shares X, Y and each descriptor with its source. The test compares addresses, so a deep
// copy would fail it.
TEST(Spectrum, CopySharesVectorsAndDescriptors) {
    const Spectrum source = MakeSpectrum({1.0, 2.0});
    const Spectrum copy = source; // NOLINT(performance-unnecessary-copy-initialization): the copy is the test
    EXPECT_EQ(&copy.X(), &source.X());
    EXPECT_EQ(&copy.Y(), &source.Y());
    EXPECT_EQ(copy.SpectrometerDescription(), source.SpectrometerDescription());
    EXPECT_EQ(copy.AcquisitionParameters(), source.AcquisitionParameters());
    EXPECT_EQ(copy.SpectrometerProperties(), source.SpectrometerProperties());
}

// WithOperations returns a new spectrum holding the given list. The source keeps its own list
// while Y stays shared between the two.
TEST(Spectrum, WithOperationsReplacesTheHistoryOfTheCopyOnly) {
    const Spectrum source = MakeSpectrum({1.0, 2.0}).WithOperations({Operation::Original});
    const Spectrum derived = source.WithOperations({Operation::Div, Operation::Absorbance});
    EXPECT_EQ(derived.Operations(), (std::vector<Operation>{Operation::Div, Operation::Absorbance}));
    EXPECT_EQ(source.Operations(), (std::vector<Operation>{Operation::Original}));
    EXPECT_EQ(&derived.Y(), &source.Y());
}

TEST(Spectrum, WithResamplingParametersCopiesTheFields) {
    const Spectrum source = MakeSpectrum({1.0, 2.0});
    // The argument order, as the reads below show, is destination count, unit, min, max,
    // compensation, decay, extended count, then source count.
    const auto parameters = std::make_shared<const ResamplingParameters>(512, XUnitNanometers, 1e-07, 9e-07,
                                                                         false, 2.5, 64, 1024);
    const Spectrum derived = source.WithResamplingParameters(parameters);

    const ResamplingParameters& resampling = derived.ResamplingParameters();
    // The parameters are copied into the new spectrum rather than shared, unlike the vectors and
    // descriptors.
    EXPECT_NE(&resampling, parameters.get());
    EXPECT_EQ(resampling.DestinationCount, 512);
    EXPECT_EQ(resampling.XUnit, XUnitNanometers);
    EXPECT_EQ(resampling.WavelengthMin, 1e-07);
    EXPECT_EQ(resampling.WavelengthMax, 9e-07);
    EXPECT_FALSE(resampling.FillFactorCompensation);
    EXPECT_EQ(resampling.Decay, 2.5);
    EXPECT_EQ(resampling.ExtendedCount, 64);
    // SourceCount comes from the given parameters (1024), not from the two values the spectrum
    // holds.
    EXPECT_EQ(resampling.SourceCount, 1024);
    // The source keeps its own parameters, whose destination count still equals its two values.
    EXPECT_EQ(source.ResamplingParameters().DestinationCount, 2);

    // A null parameters pointer is refused; only the quoted name is checked, not the whole text.
    EXPECT_THAT(Raised([&] { source.WithResamplingParameters(nullptr); }).GetText(),
                HasSubstr(L"'parameters'"));
}

} // namespace
} // namespace Tavrin::Kyt::Common
