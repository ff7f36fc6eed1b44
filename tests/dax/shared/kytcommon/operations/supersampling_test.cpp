/*
 * Tests a resampler that pads a detector signal with edge values decaying as a Gaussian and can
 * apply a three-tap filter. It then interpolates onto a pixel, wavelength or wavenumber axis,
 * weighting the pixels of a window around each output position by sin(d) / d. Hand-worked cases
 * pin single output values, and a plain table-based rewrite is compared over several set-ups. A
 * Gaussian band checks the axis conversions. Construction checks are matched case by case to the
 * failing expression and function, and the GetSuperSampling cache is tested for what makes it
 * rebuild, for failed construction and for use from several threads.
 */
#include "operations/supersampling.h"

#include "operationstestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <thread>
#include <vector>

namespace Tavrin::Kyt::Common {
namespace {

using Testing::ExpectCheckFailure;

// A NaN fails every range check, and shows which inputs a pixel axis never reads.
constexpr double c_nan = std::numeric_limits<double>::quiet_NaN();

// Builds pixel-axis parameters; the two wavelength bounds are fixed values that the pixel axis
// ignores. fillFactorCompensation is the switch that turns on the three-tap filter.
ResamplingParameters PixelParameters(std::int32_t sourceCount, std::int32_t destinationCount,
                                     std::int32_t extendedCount, bool fillFactorCompensation = false,
                                     double decay = 10.0) {
    return ResamplingParameters(destinationCount, XUnitPixel, 8.5e-07, 1.65e-06, fillFactorCompensation,
                                decay, extendedCount, sourceCount);
}

struct Output {
    std::vector<double> Y;
    std::vector<double> X;
};

// The output buffers start at zero because DoSuperSampling adds into them, so the result here is
// the resampled signal alone.
Output Resample(const SuperSampling& resampler, const std::vector<double>& y, std::size_t count) {
    Output output{std::vector<double>(count), std::vector<double>(count)};
    resampler.DoSuperSampling(y, output.Y, output.X);
    return output;
}

// Equal counts put every output at a whole pixel, so the centre weight is 1 and every other weight
// is sin(pi k) / (pi k), zero up to rounding.
TEST(SuperSampling, EqualCountsWithoutFilterReproduceTheInputAtEveryPixel) {
    constexpr std::int32_t count = 64;
    std::vector<double> y(count);
    for (std::size_t i = 0; i < y.size(); ++i) {
        y[i] = 100.0 * std::sin(static_cast<double>(i)) + static_cast<double>(i);
    }
    const SuperSampling resampler(PixelParameters(count, count, 16), SpectrometerProperties());

    const Output output = Resample(resampler, y, count);

    for (std::size_t i = 0; i < y.size(); ++i) {
        EXPECT_EQ(output.X[i], static_cast<double>(i));
        EXPECT_NEAR(output.Y[i], y[i], 1e-9) << "pixel " << i;
    }
}

// The last three arguments of SpectrometerProperties are the taps C1, C2, C3.
TEST(SuperSampling, PadsWithGaussianDecayAndAppliesTheThreeTapFilter) {
    // The filter reaches one padding value beyond each edge: exp(-1 / decay) times the edge value.
    const SuperSampling resampler(PixelParameters(4, 4, 3, true, 2.0),
                                  SpectrometerProperties({}, {}, 0.1, 0.8, 0.1));

    // Interior pixels of a straight line pass the filter unchanged: 0.1 * 1 + 0.8 * 2 + 0.1 * 3 =
    // 2.
    const Output output = Resample(resampler, {1.0, 2.0, 3.0, 4.0}, 4);

    // The padding next to each edge has distance 1, so it is exp(-1 * 1 / 2) times the edge value.
    const double edge = std::exp(-0.5);
    EXPECT_NEAR(output.Y[0], 0.1 * edge * 1.0 + 0.8 * 1.0 + 0.1 * 2.0, 1e-12);
    EXPECT_NEAR(output.Y[1], 2.0, 1e-12);
    EXPECT_NEAR(output.Y[2], 3.0, 1e-12);
    EXPECT_NEAR(output.Y[3], 0.1 * 3.0 + 0.8 * 4.0 + 0.1 * edge * 4.0, 1e-12);
}

TEST(SuperSampling, HalfPixelTakesItsWindowAroundThePixelAbove) {
    // Position 0.5 rounds to pixel 1, so its window is pixels 0 to 2, and pixel 2 is padding.
    const SuperSampling resampler(PixelParameters(2, 3, 1, false, 1.0), SpectrometerProperties());

    const Output output = Resample(resampler, {1.0, 3.0}, 3);

    // For d = 1/2, sin(pi / 2) / (pi / 2) = 2 / pi. For d = 3/2, sin(3 pi / 2) / (3 pi / 2) = -2 /
    // (3 pi).
    const double sincHalf = 2.0 / std::numbers::pi;
    const double sincThreeHalves = -2.0 / (3.0 * std::numbers::pi);
    // Three points spread evenly from pixel 0 to the last pixel, 1, give a spacing of 0.5.
    EXPECT_EQ(output.X, (std::vector<double>{0.0, 0.5, 1.0}));
    EXPECT_NEAR(output.Y[0], 1.0, 1e-12);
    // Pixels 0 and 1 are each 0.5 away. Pixel 2 is 1.5 away and holds the padding exp(-1 / 1)
    // times the last value, 3.
    EXPECT_NEAR(output.Y[1], sincHalf * (1.0 + 3.0) + sincThreeHalves * std::exp(-1.0) * 3.0, 1e-12);
    EXPECT_NEAR(output.Y[2], 3.0, 1e-12);
}

// The output starts at 10 rather than zero, to show the resampled values are added to it.
TEST(SuperSampling, AddsToTheOutputThatItIsGiven) {
    const SuperSampling resampler(PixelParameters(4, 4, 2), SpectrometerProperties());
    std::vector<double> y(4, 10.0);
    std::vector<double> x(4);

    resampler.DoSuperSampling(std::vector<double>{1.0, 2.0, 3.0, 4.0}, y, x);

    // Equal counts with no filter give 10 + 1 and 10 + 4 at the two ends.
    EXPECT_NEAR(y[0], 11.0, 1e-12);
    EXPECT_NEAR(y[3], 14.0, 1e-12);
}

TEST(SuperSampling, QuarterPixelWeighsTwoPixelsEitherSideWithAlternatingSigns) {
    // Position 0.25 rounds to pixel 0; its window is pixels -2 to 2 with distances 2.25, 1.25, 0.25, 0.75,
    // 1.75, and sin(pi d) is sqrt(2) / 2 with the signs +, -, +, +, -.
    const SuperSampling resampler(PixelParameters(2, 5, 2, false, 1.0), SpectrometerProperties());

    // Five points over pixels 0 to 1 put point 1 at position 0.25.
    const Output output = Resample(resampler, {1.0, 3.0}, 5);

    // With d in quarters, each weight is plus or minus factor / (4 d); for example, d = 2.25 gives
    // factor / 9.
    const double factor = 2.0 * std::numbers::sqrt2 / std::numbers::pi; // (sqrt(2) / 2) / (pi / 4)
    const double padding1 = std::exp(-1.0);
    const double padding2 = std::exp(-4.0);
    // The terms, in window order, are: far padding exp(-4) at 2.25, near padding exp(-1) at 1.25,
    // pixel 0 at 0.25, pixel 1 at 0.75, and right padding 3 exp(-1) at 1.75.
    EXPECT_NEAR(output.Y[1],
                factor * (padding2 / 9.0 - padding1 / 5.0 + 1.0 + 3.0 / 3.0 - 3.0 * padding1 / 7.0), 1e-12);
}

// The resampler written out plainly: the padded and filtered signal, and for each output position p every
// weight sin(d) / d, d = pi |p - k|, of the pixels k of its window, as a table would hold them.
std::vector<double> ResampledByTable(const std::vector<double>& y, const std::vector<double>& positions,
                                     std::int32_t extendedCount, double decay,
                                     const SpectrometerProperties* filter) {
    // The extended signal holds e padding values on each side of the s pixels, so pixel k sits at
    // index k + e.
    const auto e = static_cast<std::size_t>(extendedCount);
    const std::size_t s = y.size();
    std::vector<double> extended(s + 2 * e);
    // Index i lies e - i pixels from the edge: index 0 is the farthest at distance e, index e - 1
    // is next to the data at distance 1. The right side mirrors this.
    for (std::size_t i = 0; i < e; ++i) {
        const double distance = static_cast<double>(e - i);
        extended[i] = std::exp(-distance * distance / decay) * y.front();
        extended[s + 2 * e - 1 - i] = std::exp(-distance * distance / decay) * y.back();
    }
    std::copy(y.begin(), y.end(), extended.begin() + static_cast<std::ptrdiff_t>(e));
    // The first and last extended values are copied unfiltered because each lacks a neighbour on
    // one side.
    std::vector<double> filtered = extended;
    if (filter != nullptr) {
        for (std::size_t i = 1; i + 1 < extended.size(); ++i) {
            filtered[i] =
                filter->C1 * extended[i - 1] + filter->C2 * extended[i] + filter->C3 * extended[i + 1];
        }
    }

    std::vector<std::vector<double>> table;
    for (const double p : positions) {
        // Adding 0.5 and truncating rounds a non-negative position half up, so 0.5 goes to pixel
        // 1.
        const auto c = static_cast<std::int64_t>(p + 0.5);
        std::vector<double>& row = table.emplace_back();
        // The window runs from e pixels below to e pixels above the centre, 2e + 1 weights in all.
        for (std::int64_t k = c - extendedCount; k <= c + extendedCount; ++k) {
            const double d = std::abs(p - static_cast<double>(k)) * std::numbers::pi;
            // Positions within 1e-08 of a pixel take the limit 1 instead of dividing zero by zero.
            row.push_back(d < 1e-08 ? 1.0 : std::sin(d) / d);
        }
    }
    std::vector<double> result;
    for (std::size_t j = 0; j < positions.size(); ++j) {
        // The window starts at pixel c - e, which is extended index c, so the row lines up with
        // filtered[c] onward.
        const auto c = static_cast<std::size_t>(positions[j] + 0.5);
        double sum = 0.0;
        for (std::size_t index = 0; index < table[j].size(); ++index) {
            sum += filtered[c + index] * table[j][index];
        }
        result.push_back(sum);
    }
    return result;
}

// Filter is passed as fillFactorCompensation and decides whether the reference applies the taps.
struct TableCase {
    const char* Name;
    XUnit Mode;
    std::int32_t SourceCount;
    std::int32_t DestinationCount;
    std::int32_t ExtendedCount;
    bool Filter;
    double Decay;
};

class AgainstTheTable : public testing::TestWithParam<TableCase> {};

TEST_P(AgainstTheTable, GivesTheSameValuesToRounding) {
    const TableCase& c = GetParam();
    // Metres on a linear calibration: pixel = 1e9 * wavelength - 1000.
    const SpectrometerProperties properties({1e-06, 1e-09}, {-1000.0, 1e9}, 0.15, 0.75, 0.1);
    // On this calibration, wavelengthMin maps to pixel 0.3 and wavelengthMax to SourceCount - 1.2.
    // Both are fractional and lie inside the accepted positions.
    const double wavelengthMin = 1e-06 + 0.3e-09;
    const double wavelengthMax = 1e-06 + (c.SourceCount - 1.2) * 1e-09;
    const SuperSampling resampler(ResamplingParameters(c.DestinationCount, c.Mode, wavelengthMin,
                                                       wavelengthMax, c.Filter, c.Decay, c.ExtendedCount,
                                                       c.SourceCount),
                                  properties);
    std::vector<double> y(static_cast<std::size_t>(c.SourceCount));
    for (std::size_t i = 0; i < y.size(); ++i) {
        y[i] = 50.0 + 30.0 * std::sin(0.7 * static_cast<double>(i)) + static_cast<double>(i % 5);
    }

    const Output output = Resample(resampler, y, static_cast<std::size_t>(c.DestinationCount));

    std::vector<double> positions;
    for (const double x : output.X) {
        // On the metres axis the output X is a wavelength, so Q turns it back into the pixel
        // position the reference needs.
        positions.push_back(c.Mode == XUnitPixel ? x : 1e9 * x - 1000.0);
    }
    const std::vector<double> expected =
        ResampledByTable(y, positions, c.ExtendedCount, c.Decay, c.Filter ? &properties : nullptr);
    for (std::size_t j = 0; j < expected.size(); ++j) {
        EXPECT_NEAR(output.Y[j], expected[j], 1e-9) << "point " << j;
    }
}

// A window of 20 on 12 pixels reaches padding on both sides from every point. A decay of 1e4 keeps
// the 300-wide padding close to the edge values.
INSTANTIATE_TEST_SUITE_P(
    SuperSampling, AgainstTheTable,
    testing::Values(TableCase{"FewerPoints", XUnitPixel, 7, 5, 3, false, 2.0},
                    TableCase{"MorePointsFiltered", XUnitPixel, 16, 23, 8, true, 10.0},
                    TableCase{"WindowWiderThanTheData", XUnitPixel, 12, 12, 20, false, 30.0},
                    TableCase{"Wavelengths", XUnitMeters, 64, 40, 16, true, 10.0},
                    TableCase{"WideWindowOnWavelengths", XUnitMeters, 48, 97, 300, true, 1e4}),
    [](const testing::TestParamInfo<TableCase>& testCase) { return std::string(testCase.param.Name); });

// A Gaussian band on a linear calibration, resampled onto a wavelength or wavenumber axis over the band.
struct GaussianBand {
    static constexpr double FirstWavelength = 9e-07; // metres at pixel 0
    static constexpr double Dispersion = 1e-09;      // metres per pixel
    static constexpr double Centre = 256.3;          // pixels
    static constexpr double Width = 6.0;             // standard deviation in pixels
    static constexpr double Amplitude = 1000.0;
    static constexpr std::int32_t PixelCount = 512;

    // The true band value at any fractional pixel; the resampled values are compared against it.
    static double At(double pixel) {
        const double offset = (pixel - Centre) / Width;
        return Amplitude * std::exp(-0.5 * offset * offset);
    }
    // Inverse of the linear calibration that P in Properties describes.
    static double PixelOf(double wavelength) { return (wavelength - FirstWavelength) / Dispersion; }
    static std::vector<double> Samples() {
        std::vector<double> y(PixelCount);
        for (std::size_t i = 0; i < y.size(); ++i) {
            y[i] = At(static_cast<double>(i));
        }
        return y;
    }
    // Q is the inverse polynomial, pixel = (wavelength - FirstWavelength) / Dispersion, and the
    // taps 0, 1, 0 leave the signal as it is.
    static SpectrometerProperties Properties() {
        return SpectrometerProperties({FirstWavelength, Dispersion},
                                      {-FirstWavelength / Dispersion, 1.0 / Dispersion}, 0.0, 1.0, 0.0);
    }
};

struct AxisCase {
    XUnit Mode;
    // For the wavenumber case, 0.01 / x turns inverse centimetres into metres.
    std::function<double(double)> WavelengthOf; // metres of an output X value
    std::function<double(double)> ExpectedX;    // the output X value of a wavelength
};

class GaussianOnAxis : public testing::TestWithParam<AxisCase> {};

TEST_P(GaussianOnAxis, MatchesTheAnalyticBand) {
    // Pixels 200 to 312: every window of 2 * 128 + 1 pixels holds the whole band.
    constexpr double wavelengthMin = 1.1e-06;
    // The bounds map to pixels 200 and 312, so 225 points fall about half a pixel apart on the
    // wavelength axes.
    constexpr double wavelengthMax = 1.212e-06;
    constexpr std::int32_t count = 225;
    const AxisCase& axis = GetParam();
    const SuperSampling resampler(ResamplingParameters(count, axis.Mode, wavelengthMin, wavelengthMax, false,
                                                       10.0, 128, GaussianBand::PixelCount),
                                  GaussianBand::Properties());

    const Output output = Resample(resampler, GaussianBand::Samples(), count);

    // A wavenumber axis starts at the wavenumber of the longest wavelength, so X still rises from
    // front to back.
    EXPECT_NEAR(output.X.front(),
                axis.ExpectedX(axis.Mode == XUnitWavenumber ? wavelengthMax : wavelengthMin),
                1e-12 * std::abs(output.X.front()));
    EXPECT_NEAR(output.X.back(), axis.ExpectedX(axis.Mode == XUnitWavenumber ? wavelengthMin : wavelengthMax),
                1e-12 * std::abs(output.X.back()));
    for (std::size_t j = 0; j < output.Y.size(); ++j) {
        // Each output X is mapped to metres and then to a fractional pixel, where the analytic
        // band is evaluated.
        const double pixel = GaussianBand::PixelOf(axis.WavelengthOf(output.X[j]));
        EXPECT_NEAR(output.Y[j], GaussianBand::At(pixel), 1e-9 * GaussianBand::Amplitude) << "point " << j;
        if (j > 0) {
            EXPECT_GT(output.X[j], output.X[j - 1]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, GaussianOnAxis,
                         testing::Values(AxisCase{XUnitMeters, [](double x) { return x; },
                                                  [](double metres) { return metres; }},
                                         AxisCase{XUnitNanometers, [](double x) { return x / 1e9; },
                                                  [](double metres) { return metres * 1e9; }},
                                         AxisCase{XUnitWavenumber, [](double x) { return 0.01 / x; },
                                                  [](double metres) { return 0.01 / metres; }}),
                         [](const testing::TestParamInfo<AxisCase>& testCase) {
                             return std::string(testCase.param.Mode == XUnitMeters       ? "Meters"
                                                : testCase.param.Mode == XUnitNanometers ? "Nanometers"
                                                                                         : "Wavenumber");
                         });

struct RefusedCase {
    const char* Name;
    std::function<void(ResamplingParameters&, SpectrometerProperties&)> Change;
    std::wstring Expression;
    std::wstring Function;
};

class RefusedConstruction : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedConstruction, NamesTheFirstFailedCheck) {
    // A valid wavelength set-up that each case spoils.
    ResamplingParameters parameters(64, XUnitNanometers, 1.01e-06, 1.2e-06, true, 10.0, 8, 64);
    SpectrometerProperties properties({}, {-300.0, 3e8}, 0.0, 1.0, 0.0);
    GetParam().Change(parameters, properties);

    ExpectCheckFailure(
        [&] {
            SuperSampling{parameters, properties};
        },
        GetParam().Expression, L"Tavrin::Kyt::Common::SuperSampling::" + GetParam().Function);
}

// Failure reports carry the text of the failed check, so these strings must match the expressions
// exactly.
const std::wstring c_decayCheck = L"IsValueInRange(g_minDecayParameter, g_maxDecayParameter, newVal)";
const std::wstring c_extendedCheck = L"IsValueInRange(g_minExtendedCount, g_maxExtendedCount, newVal)";
const std::wstring c_positionCheck =
    L"IsValueInRange(0.0, m_sourceSamplePointCount, m_pixValsForRecon[counter])";

INSTANTIATE_TEST_SUITE_P(
    Checks, RefusedConstruction,
    testing::Values(
        RefusedCase{"DecayTooSmall", [](auto& p, auto&) { p.Decay = 0.0009; }, c_decayCheck,
                    L"SetDecayParameter"},
        RefusedCase{"DecayNaN", [](auto& p, auto&) { p.Decay = c_nan; }, c_decayCheck, L"SetDecayParameter"},
        RefusedCase{"DecayBeforeEverythingElse",
                    [](auto& p, auto& q) {
                        // Every one of these values is invalid, yet only the decay check is
                        // expected, so decay is checked first.
                        p.Decay = 2e42;
                        p.ExtendedCount = 0;
                        p.XUnit = XUnitRamanshift;
                        q.C1 = 1e6;
                    },
                    c_decayCheck, L"SetDecayParameter"},
        RefusedCase{"NoPadding", [](auto& p, auto&) { p.ExtendedCount = 0; }, c_extendedCheck,
                    L"SetExtendedCount"},
        RefusedCase{"PaddingTooWide",
                    [](auto& p, auto&) {
                        // A zero destination count would fail too, so the extended count must be
                        // checked before the destination count.
                        p.ExtendedCount = 8193;
                        p.DestinationCount = 0;
                    },
                    c_extendedCheck, L"SetExtendedCount"},
        RefusedCase{"RamanshiftIsNoMode", [](auto& p, auto&) { p.XUnit = XUnitRamanshift; },
                    L"IsValidXAxisMode(newVal)", L"SetXAxis"},
        RefusedCase{"NegativeMinimum", [](auto& p, auto&) { p.WavelengthMin = -1e-09; },
                    L"IsValueInRange(g_minWavelengthMin, g_maxWavelengthMin, newVal)", L"SetWavelengthMin"},
        RefusedCase{"MaximumTooLong", [](auto& p, auto&) { p.WavelengthMax = 2.7e-06; },
                    L"IsValueInRange(g_minWavelengthMax, g_maxWavelengthMax, newVal)", L"SetWavelengthMax"},
        RefusedCase{"EmptyRange", [](auto& p, auto&) { p.WavelengthMax = p.WavelengthMin; },
                    L"parameters.WavelengthMin < parameters.WavelengthMax", L"SuperSampling"},
        RefusedCase{"TooManyPoints", [](auto& p, auto&) { p.DestinationCount = 8193; },
                    L"IsValueInRange(g_minTransSamplePointCount, g_maxTransSamplePointCount, newVal)",
                    L"SetTransSamplePointCount"},
        RefusedCase{"OnePixel", [](auto& p, auto&) { p.SourceCount = 1; },
                    L"IsValueInRange(g_minSourceSamplePointCount, g_maxSourceSamplePointCount, newVal)",
                    L"SetSourceSamplePointCount"},
        RefusedCase{"FirstTap", [](auto&, auto& q) { q.C1 = 65536.0; },
                    L"IsValueInRange(g_minConvParam1, g_maxConvParam1, properties.C1)",
                    L"SetSpectrometerProperties"},
        RefusedCase{"SecondTap", [](auto&, auto& q) { q.C2 = -65536.0; },
                    L"IsValueInRange(g_minConvParam2, g_maxConvParam2, properties.C2)",
                    L"SetSpectrometerProperties"},
        RefusedCase{"ThirdTapWithoutFilter",
                    [](auto& p, auto& q) {
                        // The filter is off, yet a NaN third tap is still refused.
                        p.FillFactorCompensation = false;
                        q.C3 = c_nan;
                    },
                    L"IsValueInRange(g_minConvParam3, g_maxConvParam3, properties.C3)",
                    L"SetSpectrometerProperties"},
        RefusedCase{"RangeBeyondTheDetector", [](auto& p, auto&) { p.WavelengthMax = 1.3e-06; },
                    c_positionCheck, L"GetXValues"}),
    [](const testing::TestParamInfo<RefusedCase>& testCase) { return std::string(testCase.param.Name); });

TEST(SuperSampling, PixelAxisDoesNotLookAtTheWavelengths) {
    // NaN and a negative maximum would fail the wavelength checks, yet a pixel axis builds and
    // spans pixels 0 to 7.
    const ResamplingParameters parameters(8, XUnitPixel, c_nan, -1.0, false, 10.0, 4, 8);
    const SuperSampling resampler(parameters, SpectrometerProperties());

    EXPECT_EQ(Resample(resampler, std::vector<double>(8, 1.0), 8).X.back(), 7.0);
}

struct PositionCase {
    double Position;
    bool Accepted;
};

class PositionLimit : public testing::TestWithParam<PositionCase> {};

TEST_P(PositionLimit, KeepsEveryWindowInsideTheExtendedSignal) {
    // A constant Q puts every output point at the same pixel position.
    const ResamplingParameters parameters(4, XUnitMeters, 1e-06, 2e-06, true, 10.0, 3, 8);
    // A polynomial with a single coefficient is a constant, so every wavelength maps to this
    // position.
    const SpectrometerProperties properties({}, {GetParam().Position}, 0.0, 1.0, 0.0);

    if (GetParam().Accepted) {
        const SuperSampling resampler(parameters, properties);
        const Output output = Resample(resampler, std::vector<double>(8, 2.0), 4);
        EXPECT_TRUE(std::isfinite(output.Y.front()));
    } else {
        ExpectCheckFailure(
            [&] {
                SuperSampling{parameters, properties};
            },
            c_positionCheck, L"Tavrin::Kyt::Common::SuperSampling::GetXValues");
    }
}

// 7.4999 rounds to pixel 7, but 7.5 rounds to 8. With 8 pixels and padding 3, a window around
// pixel 8 would run past the extended signal. So positions must lie in [0, 7.5), and NaN fails the
// check.
INSTANTIATE_TEST_SUITE_P(Positions, PositionLimit,
                         testing::Values(PositionCase{0.0, true}, PositionCase{7.0, true},
                                         PositionCase{7.4999, true}, PositionCase{-1e-12, false},
                                         PositionCase{7.5, false}, PositionCase{8.0, false},
                                         PositionCase{c_nan, false}));

// Each buffer is checked on its own: the input against the source count, and both outputs against
// the destination count.
TEST(SuperSampling, RefusesBuffersOfTheWrongSize) {
    const SuperSampling resampler(PixelParameters(4, 6, 2), SpectrometerProperties());
    std::vector<double> four(4);
    std::vector<double> six(6);
    std::vector<double> other(5);

    ExpectCheckFailure([&] { resampler.DoSuperSampling(other, six, six); },
                       L"dataIn.size() == (size_t)m_sourceSamplePointCount",
                       L"Tavrin::Kyt::Common::SuperSampling::DoSuperSampling");
    ExpectCheckFailure([&] { resampler.DoSuperSampling(four, other, six); },
                       L"dataOut.size() == (size_t)m_transSamplePointCount",
                       L"Tavrin::Kyt::Common::SuperSampling::DoSuperSampling");
    ExpectCheckFailure([&] { resampler.DoSuperSampling(four, six, other); },
                       L"xDataOut.size() == (size_t)m_transSamplePointCount",
                       L"Tavrin::Kyt::Common::SuperSampling::DoSuperSampling");
}

TEST(SuperSamplingCache, ReturnsTheSameResamplerForEqualSettings) {
    const ResamplingParameters parameters(32, XUnitNanometers, 1.01e-06, 1.2e-06, true, 10.0, 8, 64);
    // Q maps 1.01e-06 to pixel 3 and 1.2e-06 to pixel 60, well inside 64 pixels.
    const SpectrometerProperties properties({}, {-300.0, 3e8}, 0.1, 0.8, 0.1);
    // The same polynomial with a trailing zero coefficient.
    const SpectrometerProperties padded({}, {-300.0, 3e8, 0.0}, 0.1, 0.8, 0.1);

    const auto first = SuperSampling::GetSuperSampling(parameters, properties);

    EXPECT_EQ(SuperSampling::GetSuperSampling(parameters, properties), first);
    // A trailing zero coefficient leaves the polynomial unchanged, and the cache treats it as
    // equal.
    EXPECT_EQ(SuperSampling::GetSuperSampling(parameters, padded), first);
}

using Adjustment = std::function<void(ResamplingParameters&, SpectrometerProperties&)>;

struct CacheCase {
    const char* Name;
    Adjustment Setting; // the setting cached first
    Adjustment Change;  // what differs in the next request
    bool Rebuilt;
};

class CacheKey : public testing::TestWithParam<CacheCase> {};

TEST_P(CacheKey, RebuildsOnlyForWhatTheResamplerDependsOn) {
    ResamplingParameters parameters(32, XUnitNanometers, 1.01e-06, 1.2e-06, true, 10.0, 8, 64);
    SpectrometerProperties properties({}, {-300.0, 3e8}, 0.1, 0.8, 0.1);
    // Setting shapes the first request, and Change then alters one thing for the second. Rebuilt
    // tells whether a different resampler must come back.
    GetParam().Setting(parameters, properties);
    const auto before = SuperSampling::GetSuperSampling(parameters, properties);
    GetParam().Change(parameters, properties);

    const auto after = SuperSampling::GetSuperSampling(parameters, properties);

    // Comparing the returned handles shows whether the cache built a new resampler.
    EXPECT_EQ(after != before, GetParam().Rebuilt);
}

const Adjustment c_asItIs = [](auto&, auto&) {};

// The last three cases change only inputs the resampler ignores: taps with the filter off, the
// wavelength range and Q on a pixel axis, and P.
INSTANTIATE_TEST_SUITE_P(
    Keys, CacheKey,
    testing::Values(
        CacheCase{"SourceCount", c_asItIs, [](auto& p, auto&) { p.SourceCount = 65; }, true},
        CacheCase{"DestinationCount", c_asItIs, [](auto& p, auto&) { p.DestinationCount = 33; }, true},
        CacheCase{"Mode", c_asItIs, [](auto& p, auto&) { p.XUnit = XUnitMeters; }, true},
        CacheCase{"WavelengthMin", c_asItIs, [](auto& p, auto&) { p.WavelengthMin = 1.02e-06; }, true},
        CacheCase{"WavelengthMax", c_asItIs, [](auto& p, auto&) { p.WavelengthMax = 1.19e-06; }, true},
        CacheCase{"Polynomial", c_asItIs,
                  [](auto&, auto& q) {
                      q.Q = {-299.0, 3e8};
                  },
                  true},
        CacheCase{"Decay", c_asItIs, [](auto& p, auto&) { p.Decay = 11.0; }, true},
        CacheCase{"ExtendedCount", c_asItIs, [](auto& p, auto&) { p.ExtendedCount = 9; }, true},
        CacheCase{"FillFactorCompensation", c_asItIs,
                  [](auto& p, auto&) { p.FillFactorCompensation = false; }, true},
        CacheCase{"TapWithFilter", c_asItIs, [](auto&, auto& q) { q.C2 = 0.7; }, true},
        CacheCase{"TapWithoutFilter", [](auto& p, auto&) { p.FillFactorCompensation = false; },
                  [](auto&, auto& q) { q.C2 = 0.7; }, false},
        CacheCase{"RangeOnPixelAxis", [](auto& p, auto&) { p.XUnit = XUnitPixel; },
                  [](auto& p, auto& q) {
                      p.WavelengthMin = 0.0;
                      q.Q = {};
                  },
                  false},
        CacheCase{"PixelToWavelength", c_asItIs,
                  [](auto&, auto& q) {
                      q.P = {1.0, 2.0};
                  },
                  false}),
    [](const testing::TestParamInfo<CacheCase>& testCase) { return std::string(testCase.param.Name); });

TEST(SuperSamplingCache, FailedConstructionKeepsTheCachedResampler) {
    const ResamplingParameters parameters = PixelParameters(16, 16, 4);
    const auto cached = SuperSampling::GetSuperSampling(parameters, SpectrometerProperties());

    // A destination count of 9000 exceeds the largest accepted count (8193 is already refused), so
    // the call throws.
    EXPECT_THROW(SuperSampling::GetSuperSampling(PixelParameters(16, 9000, 4), SpectrometerProperties()),
                 CTavrinException);

    // The settings that were cached before the failed request still return the same resampler.
    EXPECT_EQ(SuperSampling::GetSuperSampling(parameters, SpectrometerProperties()), cached);
}

TEST(SuperSamplingCache, ServesSeveralThreadsAtOnce) {
    // Two settings in turn, so that the threads keep replacing the cached resampler under each other.
    const std::vector<double> y = GaussianBand::Samples();
    const SpectrometerProperties properties = GaussianBand::Properties();
    const std::vector<ResamplingParameters> settings{
        ResamplingParameters(128, XUnitNanometers, 1.1e-06, 1.212e-06, false, 10.0, 32,
                             GaussianBand::PixelCount),
        ResamplingParameters(96, XUnitPixel, 0.0, 0.0, true, 5.0, 16, GaussianBand::PixelCount)};
    std::vector<Output> expected;
    for (const ResamplingParameters& parameters : settings) {
        const auto count = static_cast<std::size_t>(parameters.DestinationCount);
        // The expected outputs come from resamplers built directly, without the cache.
        expected.push_back(Resample(SuperSampling(parameters, properties), y, count));
    }

    // Each thread counts only into its own slot, so the counters need no locking.
    std::vector<int> mismatches(4, 0);
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < mismatches.size(); ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t round = 0; round < 40; ++round) {
                // Threads start at different settings and alternate every round, so they keep
                // asking for different entries at the same time.
                const std::size_t which = (round + t) % settings.size();
                const auto resampler = SuperSampling::GetSuperSampling(settings[which], properties);
                const Output output =
                    Resample(*resampler, y, static_cast<std::size_t>(settings[which].DestinationCount));
                // Exact equality is required, since the cached and the directly built resampler
                // run the same computation.
                if (output.Y != expected[which].Y || output.X != expected[which].X) {
                    ++mismatches[t];
                }
            }
        });
    }
    // Destroying the jthreads joins them all before the counts are read.
    threads.clear();

    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

} // namespace
} // namespace Tavrin::Kyt::Common
