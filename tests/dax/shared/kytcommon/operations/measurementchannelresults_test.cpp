/*
 * Tests MeasurementChannelResults, which holds one channel's sample, reference and dark spectra.
 * On request it derives the sample in a given Y unit, optionally dark-corrected and resampled. A
 * repeated request is served from a memo, and tests tell a memo hit from a new computation by
 * comparing the addresses of Y(). Other tests cover the separate dark for the reference, skipping
 * the integration-time check, the reference's zeros being replaced once a ratio is taken, and use
 * from several threads at once.
 */
#include "measurementchannelresults.h"

#include "operationstestsupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace Tavrin::Kyt::Common {
namespace {

using testing::ElementsAre;
using Testing::ExpectMessage;
using Testing::MakeSpectrum;

// The expected message, and the start of the qualified function name that the error's location
// must contain.
const std::wstring c_noDark = L"No valid dark spectrum.";
const std::wstring c_channel = L"Tavrin::Kyt::Common::MeasurementChannelResults::";

// After dark correction the sample is 10, 20, 40 and the reference 20, 40, 80. Every ratio is then
// 0.5.
struct Channel {
    Spectrum Sample = MakeSpectrum({.Y = {12.0, 22.0, 42.0}});
    Spectrum Reference = MakeSpectrum({.Y = {22.0, 42.0, 82.0}});
    Spectrum Dark = MakeSpectrum({.Y = {2.0, 2.0, 2.0}});
};

TEST(MeasurementChannelResults, FirstRequestForTheSampleAsMeasuredGivesTheSample) {
    // 256 points: the sample's own resampling parameters then equal those of an empty spectrum, which a
    // memo that started out filled would wrongly match.
    const Spectrum sample = MakeSpectrum({.Y = std::vector<double>(256, 7.0)});
    // An empty Spectrum stands for "no dark", which is fine while no dark correction is requested.
    const MeasurementChannelResults results(sample, sample, Spectrum());

    // false asks for no dark correction, and nullptr for no resampling.
    const Spectrum first = results.GetSample(false, YUnitCounts, nullptr);

    EXPECT_EQ(first.Y(), sample.Y());
    // The sample in counts needs no step, so no operation is recorded.
    EXPECT_TRUE(first.Operations().empty());
}

TEST(MeasurementChannelResults, RepeatedRequestIsServedFromTheMemo) {
    const Channel channel;
    const MeasurementChannelResults results(channel.Sample, channel.Reference, channel.Dark);

    // Sample and reference are dark-corrected first (Sub), then turned into absorbance.
    const Spectrum first = results.GetSample(true, YUnitAbsorbance, nullptr);
    const Spectrum second = results.GetSample(true, YUnitAbsorbance, nullptr);
    const Spectrum other = results.GetSample(false, YUnitAbsorbance, nullptr);

    // (12 - 2) / (22 - 2) and so on.
    EXPECT_NEAR(first.Y()[0], -std::log10(0.5), 1e-12);
    EXPECT_NEAR(first.Y()[2], -std::log10(0.5), 1e-12);
    EXPECT_THAT(first.Operations(), ElementsAre(Operation::Sub, Operation::Absorbance));
    // The same address shows that the second request got the stored result and computed nothing
    // again.
    EXPECT_EQ(&second.Y(), &first.Y());
    // A different dark flag is a different request, so new data is computed.
    EXPECT_NE(&other.Y(), &first.Y());
    // Without dark correction the raw values are used, 12 against 22.
    EXPECT_NEAR(other.Y()[0], -std::log10(12.0 / 22.0), 1e-12);
}

struct QuantityCase {
    YUnit Unit;
    std::vector<double> Expected;
};

class Quantity : public testing::TestWithParam<QuantityCase> {};

// Worked values from Channel: counts per second 10 / 0.1 = 100. Transmittance and reflectance 10 /
// 20 = 0.5. Kubelka-Munk (1 - 0.5)^2 / (2 * 0.5) = 0.25. Percent 10 / 65536 * 100 = 1000 / 65536.
TEST_P(Quantity, DerivesTheDarkCorrectedSample) {
    const Channel channel;
    const MeasurementChannelResults results(channel.Sample, channel.Reference, channel.Dark);

    const Spectrum sample = results.GetSample(true, GetParam().Unit, nullptr);

    EXPECT_EQ(sample.YUnit(), GetParam().Unit);
    ASSERT_EQ(sample.Y().size(), GetParam().Expected.size());
    for (std::size_t i = 0; i < sample.Y().size(); ++i) {
        EXPECT_NEAR(sample.Y()[i], GetParam().Expected[i], 1e-12);
    }
}

// Dark-corrected: sample 10, 20, 40; reference 20, 40, 80; integration time 0.1 s; 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Units, Quantity,
    testing::Values(QuantityCase{YUnitCounts, {10.0, 20.0, 40.0}},
                    QuantityCase{YUnitCountsPerSecond, {100.0, 200.0, 400.0}},
                    QuantityCase{YUnitTransmittance, {0.5, 0.5, 0.5}},
                    QuantityCase{YUnitReflectance, {0.5, 0.5, 0.5}},
                    QuantityCase{YUnitKubelkaMunk, {0.25, 0.25, 0.25}},
                    QuantityCase{YUnitPercent, {1000.0 / 65536.0, 2000.0 / 65536.0, 4000.0 / 65536.0}}));

TEST(MeasurementChannelResults, ResamplesWithTheGivenParameters) {
    // Sixteen equal points with a linear calibration, so resampling a flat line must stay flat.
    const Spectrum sample = MakeSpectrum({.Y = std::vector<double>(16, 3.0), .P = {1e-06, 1e-09}});
    const MeasurementChannelResults results(sample, sample, Spectrum());
    // In order: destination count, X unit, wavelength minimum and maximum, fill-factor
    // compensation, decay, extended count, source count.
    const ResamplingParameters parameters(16, XUnitPixel, 0.0, 0.0, false, 10.0, 4, 16);

    const Spectrum resampled = results.GetSample(false, YUnitCounts, &parameters);

    EXPECT_THAT(resampled.Operations(), ElementsAre(Operation::Resampling));
    // A point in the middle of the flat line keeps its value of 3.
    EXPECT_NEAR(resampled.Y()[7], 3.0, 1e-9);
    // The same parameters, given again, are served from the memo.
    EXPECT_EQ(&results.GetSample(false, YUnitCounts, &parameters).Y(), &resampled.Y());
}

TEST(MeasurementChannelResults, MissingDarkFailsAndKeepsTheMemo) {
    const Channel channel;
    const MeasurementChannelResults results(channel.Sample, channel.Reference, Spectrum());
    // This stores a result from the memo before the failing requests.
    const Spectrum remembered = results.GetSample(false, YUnitTransmittance, nullptr);

    // Dark correction with an empty dark fails inside GetSample. Asking for the dark-corrected
    // reference fails the same way inside GetReference.
    ExpectMessage([&] { results.GetSample(true, YUnitTransmittance, nullptr); }, c_noDark,
                  c_channel + L"GetSample");
    ExpectMessage([&] { results.GetReference(true); }, c_noDark, c_channel + L"GetReference");

    // The failed requests left the stored result in place.
    EXPECT_EQ(&results.GetSample(false, YUnitTransmittance, nullptr).Y(), &remembered.Y());
}

TEST(MeasurementChannelResults, DarkForTheReferenceReplacesTheDark) {
    const Channel channel;
    // Dark-correcting the reference with this gives 22 - 12, 42 - 2, 82 - 2, that is 10, 40, 80.
    const auto darkForReference = std::make_shared<const Spectrum>(MakeSpectrum({.Y = {12.0, 2.0, 2.0}}));
    // With the fifth argument true and no dark for the reference, a dark-corrected ratio fails in
    // GetReference, even though a dark is present.
    const MeasurementChannelResults withoutIt(channel.Sample, channel.Reference, channel.Dark, nullptr, true);
    const MeasurementChannelResults withIt(channel.Sample, channel.Reference, channel.Dark, darkForReference,
                                           true);

    ExpectMessage([&] { withoutIt.GetSample(true, YUnitAbsorbance, nullptr); }, c_noDark,
                  c_channel + L"GetReference");
    EXPECT_THAT(withIt.GetReference(true).Y(), ElementsAre(10.0, 40.0, 80.0));
    // Without dark correction the reference comes back as it was given.
    EXPECT_THAT(withIt.GetReference(false).Y(), ElementsAre(22.0, 42.0, 82.0));
    EXPECT_EQ(withIt.GetDarkForReference(), darkForReference);
    EXPECT_EQ(withoutIt.GetDarkForReference(), nullptr);
}

TEST(MeasurementChannelResults, IntegrationTimesMustAgreeUnlessTheTestIsSkipped) {
    const Spectrum sample = MakeSpectrum({.Y = {5.0}, .IntegrationTime = 0.1});
    const Spectrum dark = MakeSpectrum({.Y = {1.0}, .IntegrationTime = 0.2});
    const MeasurementChannelResults checked(sample, sample, dark);
    // The sixth argument true skips the comparison of integration times, so 0.1 s against 0.2 s is
    // accepted and 5 - 1 = 4.
    const MeasurementChannelResults skipped(sample, sample, dark, nullptr, false, true);

    EXPECT_THROW(checked.GetSample(true, YUnitCounts, nullptr), CTavrinException);
    EXPECT_THROW(checked.GetReference(true), CTavrinException);
    EXPECT_THAT(skipped.GetSample(true, YUnitCounts, nullptr).Y(), ElementsAre(4.0));
    EXPECT_THAT(skipped.GetReference(true).Y(), ElementsAre(4.0));
}

TEST(MeasurementChannelResults, RatioReplacesZerosOfTheStoredReference) {
    const Spectrum sample = MakeSpectrum({.Y = {1.0, 2.0}});
    const Spectrum reference = MakeSpectrum({.Y = {0.0, 4.0}});
    const MeasurementChannelResults results(sample, reference, Spectrum());

    // Taking the ratio replaces the stored reference's zero with 1e-05. GetReference(false) below
    // shows that change.
    results.GetSample(false, YUnitReflectance, nullptr);

    EXPECT_THAT(results.GetReference(false).Y(), ElementsAre(1e-05, 4.0));
}

TEST(MeasurementChannelResults, HandsOutTheDarkAndTheCustomInformation) {
    const Channel channel;
    const MeasurementChannelResults results(channel.Sample, channel.Reference, channel.Dark, nullptr, false,
                                            false, L"channel 2, cuvette B");

    // The dark is handed out sharing the storage of the spectrum that was given.
    EXPECT_EQ(&results.GetDark().Y(), &channel.Dark.Y());
    EXPECT_EQ(results.CustomInformation(), L"channel 2, cuvette B");
}

TEST(MeasurementChannelResults, ServesSeveralThreadsAtOnce) {
    const Channel channel;
    const MeasurementChannelResults results(channel.Sample, channel.Reference, channel.Dark);
    const std::vector<YUnit> units{YUnitCountsPerSecond, YUnitAbsorbance, YUnitPercent};
    std::vector<std::vector<double>> expected;
    // Expected values are computed on one thread first, so the threads have fixed values to
    // compare against.
    for (const YUnit unit : units) {
        expected.push_back(results.GetSample(true, unit, nullptr).Y());
    }

    // One counter per thread, so the threads never write to the same counter.
    std::vector<int> mismatches(4, 0);
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < mismatches.size(); ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t round = 0; round < 100; ++round) {
                // Shifting by t makes the threads ask for different units in the same round. They
                // keep competing to replace each other's stored result.
                const std::size_t which = (round + t) % units.size();
                const Spectrum sample = results.GetSample(true, units[which], nullptr);
                if (sample.Y() != expected[which] || sample.YUnit() != units[which]) {
                    ++mismatches[t];
                }
            }
        });
    }
    // Clearing the jthreads joins them all before the counters are read.
    threads.clear();

    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(MeasurementChannelResults, ChannelsBuiltFromOneReferenceServeTwoThreads) {
    const Spectrum sample = MakeSpectrum({.Y = {1.0, 2.0, 3.0}});
    const Spectrum reference = MakeSpectrum({.Y = {0.0, 4.0, 0.0}});
    const MeasurementChannelResults first(sample, reference, Spectrum());
    // Both channels are built from the same reference object.
    const MeasurementChannelResults second(sample, reference, Spectrum());
    // Handed out before any ratio: it keeps the values that it was given.
    const Spectrum earlier = first.GetReference(false);

    std::vector<double> fromFirst;
    std::vector<double> fromSecond;
    std::vector<double> readMeanwhile;
    {
        // Each jthread is joined when the block ends, so all three results exist after it.
        const std::jthread one([&] { fromFirst = first.GetSample(false, YUnitAbsorbance, nullptr).Y(); });
        const std::jthread two([&] { fromSecond = second.GetSample(false, YUnitAbsorbance, nullptr).Y(); });
        // This reads the earlier copy while the two channels replace zeros in their own
        // references.
        const std::jthread reader([&] { readMeanwhile = earlier.Y(); });
    }

    // -log10(1 / 1e-05), -log10(2 / 4), -log10(3 / 1e-05): the zeros count as 1e-05.
    const std::vector<double> expected{-5.0, std::log10(2.0), -5.0 - std::log10(3.0)};
    for (const auto* values : {&fromFirst, &fromSecond}) {
        ASSERT_EQ(values->size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR((*values)[i], expected[i], 1e-12) << i;
        }
    }
    // Neither the copy read at the same time, nor the original reference, nor the earlier copy
    // sees the replaced zeros. The replacement stays inside each channel.
    EXPECT_THAT(readMeanwhile, ElementsAre(0.0, 4.0, 0.0));
    EXPECT_THAT(reference.Y(), ElementsAre(0.0, 4.0, 0.0));
    EXPECT_THAT(earlier.Y(), ElementsAre(0.0, 4.0, 0.0));
    // Each channel's own stored reference does show the zeros replaced by 1e-05.
    EXPECT_THAT(first.GetReference(false).Y(), ElementsAre(1e-05, 4.0, 1e-05));
    EXPECT_THAT(second.GetReference(false).Y(), ElementsAre(1e-05, 4.0, 1e-05));
}

} // namespace
} // namespace Tavrin::Kyt::Common
