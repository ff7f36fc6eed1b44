// Resampling and unit conversion of a 1024-point spectrum, each beside the raw work on the same data, and
// resampling at the largest settings with the memory that it takes.
#include "allocationcounter.h"
#include "operations/supersampling.h"
#include "spectrum.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

namespace {

using namespace Tavrin::Kyt::Common;

constexpr std::size_t c_pixels = 1024;
constexpr std::size_t c_points = 1024;
constexpr std::int32_t c_extendedCount = 256;
constexpr std::size_t c_window = 2 * c_extendedCount + 1;

// A detector from 9e-07 m at 5e-10 m per pixel, with a band in the middle.
Spectrum MakeSource() {
    std::vector<double> y(c_pixels);
    for (std::size_t i = 0; i < y.size(); ++i) {
        const double offset = (static_cast<double>(i) - 512.0) / 20.0;
        y[i] = 100.0 + 5000.0 * std::exp(-0.5 * offset * offset);
    }
    auto properties = std::make_shared<const SpectrometerProperties>(
        std::vector<double>{9e-07, 5e-10}, std::vector<double>{-1800.0, 2e9}, 0.05, 0.9, 0.05);
    return Spectrum(YUnitCounts, std::move(y), Context(), std::make_shared<const SpectrometerDescription>(),
                    std::move(properties), std::make_shared<const AcquisitionParametersBase>(0.1, 1), 20.0);
}

void ResampleOntoWavelengths(benchmark::State& state) {
    const Spectrum source = MakeSource();
    const ResamplingParameters parameters(static_cast<std::int32_t>(c_points), XUnitNanometers, 9.1e-07,
                                          1.4e-06, true, 10.0, c_extendedCount,
                                          static_cast<std::int32_t>(c_pixels));
    benchmark::DoNotOptimize(source.Resample(parameters)); // warms the cache
    for (auto _ : state) {
        benchmark::DoNotOptimize(source.Resample(parameters));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c_points * c_window));
}
BENCHMARK(ResampleOntoWavelengths);

// The limit: the same multiply-adds over a signal and a weight table of the same sizes.
void PlainMultiplyAdd(benchmark::State& state) {
    const std::vector<double> signal(c_pixels + 2 * c_extendedCount, 1.5);
    const std::vector<double> weights(c_points * c_window, 0.25);
    std::vector<double> output(c_points);
    for (auto _ : state) {
        for (std::size_t j = 0; j < c_points; ++j) {
            const std::size_t start = j * (c_pixels - 1) / (c_points - 1);
            double sum = 0.0;
            for (std::size_t k = 0; k < c_window; ++k) {
                sum += signal[start + k] * weights[j * c_window + k];
            }
            output[j] = sum;
        }
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c_points * c_window));
}
BENCHMARK(PlainMultiplyAdd);

// The largest settings: 8192 pixels onto 8192 points, each from a window of 2 * 8192 + 1 pixels.
constexpr std::size_t c_limitPixels = 8192;
constexpr std::size_t c_limitPoints = 8192;
constexpr std::int32_t c_limitExtendedCount = 8192;
constexpr std::size_t c_limitWindow = 2 * c_limitExtendedCount + 1;
constexpr double c_mebibyte = 1024.0 * 1024.0;

// Reports as peak_MiB the most memory held at once while a new resampler is built and used once, beyond
// what was held before; then times the resampling of a spectrum with the cached resampler.
void ResampleAtTheLimits(benchmark::State& state) {
    std::vector<double> y(c_limitPixels);
    for (std::size_t i = 0; i < y.size(); ++i) {
        y[i] = 100.0 + 50.0 * std::sin(0.01 * static_cast<double>(i));
    }
    const auto properties = std::make_shared<const SpectrometerProperties>(
        std::vector<double>{}, std::vector<double>{}, 0.05, 0.9, 0.05);
    const ResamplingParameters parameters(static_cast<std::int32_t>(c_limitPoints), XUnitPixel, 8.5e-07,
                                          1.65e-06, true, 10.0, c_limitExtendedCount,
                                          static_cast<std::int32_t>(c_limitPixels));

    const std::size_t before = AllocationCounter::Current();
    AllocationCounter::ResetPeak();
    {
        const SuperSampling resampler(parameters, *properties);
        std::vector<double> resampled(c_limitPoints);
        std::vector<double> axis(c_limitPoints);
        resampler.DoSuperSampling(y, resampled, axis);
        benchmark::DoNotOptimize(resampled.data());
    }
    state.counters["peak_MiB"] = static_cast<double>(AllocationCounter::Peak() - before) / c_mebibyte;

    const Spectrum source(YUnitCounts, std::move(y), Context(),
                          std::make_shared<const SpectrometerDescription>(), properties,
                          std::make_shared<const AcquisitionParametersBase>(0.1, 1), 20.0);
    benchmark::DoNotOptimize(source.Resample(parameters)); // fills the cache
    for (auto _ : state) {
        benchmark::DoNotOptimize(source.Resample(parameters));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c_limitPoints * c_limitWindow));
}
BENCHMARK(ResampleAtTheLimits)->Unit(benchmark::kMillisecond)->Iterations(3);

// The limit: the same multiply-adds, with one window of weights for every point (a table of them all
// would take 1 GiB), and the peak memory of the signal and the weights.
void PlainMultiplyAddAtTheLimits(benchmark::State& state) {
    const std::size_t before = AllocationCounter::Current();
    AllocationCounter::ResetPeak();
    const std::vector<double> signal(c_limitPixels + 2 * c_limitExtendedCount, 1.5);
    const std::vector<double> weights(c_limitWindow, 0.25);
    std::vector<double> output(c_limitPoints);
    state.counters["peak_MiB"] = static_cast<double>(AllocationCounter::Peak() - before) / c_mebibyte;
    for (auto _ : state) {
        for (std::size_t j = 0; j < c_limitPoints; ++j) {
            const std::size_t start = j * (c_limitPixels - 1) / (c_limitPoints - 1);
            double sum = 0.0;
            for (std::size_t k = 0; k < c_limitWindow; ++k) {
                sum += signal[start + k] * weights[k];
            }
            output[j] = sum;
        }
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c_limitPoints * c_limitWindow));
}
BENCHMARK(PlainMultiplyAddAtTheLimits)->Unit(benchmark::kMillisecond)->Iterations(3);

void ConvertPixelsToNanometres(benchmark::State& state) {
    const Spectrum source = MakeSource();
    for (auto _ : state) {
        benchmark::DoNotOptimize(source.WithXUnit(XUnitNanometers));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c_pixels * sizeof(double)));
}
BENCHMARK(ConvertPixelsToNanometres);

// The limit: a copy of the axis that the conversion replaces.
void CopyAxis(benchmark::State& state) {
    const Spectrum source = MakeSource();
    for (auto _ : state) {
        std::vector<double> copy(source.X());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c_pixels * sizeof(double)));
}
BENCHMARK(CopyAxis);

} // namespace
