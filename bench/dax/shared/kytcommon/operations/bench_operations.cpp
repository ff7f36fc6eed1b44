// Resampling and unit conversion of a 1024-point spectrum, each beside the raw work on the same data.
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
