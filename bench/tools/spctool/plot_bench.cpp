// spctool plot's chart of a file of 2,000 sub-files of 1024 points (8 MB) as a PNG of 800 x 500, next to
// its physical limit in the same run: loading the same file with LoadAll, which every plot does first. The
// plot alone and its PNG encoding alone show where the rest goes.
#include "support/largespcfile.h"

#include "plot/chart.h"
#include "plot/imagefile.h"
#include "plot/pngencoder.h"
#include "quilletspcimpl.h"
#include "spectrum.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tavrin::Kyt::Common;
using namespace Tavrin::Kyt::QuilletSpc;

constexpr std::uint32_t c_subfiles = 2'000;
constexpr std::uint32_t c_points = 1024;

// Each sub-file a band shifted a little further.
std::vector<double> Band(std::uint32_t subfile) {
    std::vector<double> y(c_points);
    for (std::uint32_t i = 0; i < c_points; ++i) {
        const double d = (static_cast<double>(i) - 300.0 - 0.2 * subfile) / 25.0;
        y[i] = 1000.0 * std::exp(-d * d) + 50.0 * std::sin(i / 9.0);
    }
    return y;
}

// A multi-file over one common X array, as this module writes one, removed at the end.
const Tavrin::BenchSupport::LargeSpcFile& File() {
    static const Tavrin::BenchSupport::LargeSpcFile file("plotbench", [] {
        std::vector<double> x(c_points);
        for (std::uint32_t i = 0; i < c_points; ++i) {
            x[i] = 850.0 + 0.78125 * i;
        }
        const Spectrum spectrum =
            Spectrum(YUnitAbsorbance, Band(0), Context(L"benchmark"),
                     std::make_shared<SpectrometerDescription>(), nullptr, nullptr, 36.5)
                .WithX(XUnitNanometers, x);
        auto content = Tavrin::BenchSupport::SavedByThisModule(spectrum);
        content.subfiles = c_subfiles;
        content.y = Band;
        return content;
    }());
    return file;
}

std::vector<Spectrum> Load() {
    return QuilletSpcImpl().LoadAll(File().Path().wstring(), nullptr);
}

// The physical limit: what every plot of the file does before it draws.
void BM_LoadAll(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(Load());
    }
}
BENCHMARK(BM_LoadAll)->Unit(benchmark::kMillisecond);

Spctool::Plot::Chart ChartOf(const std::vector<Spectrum>& spectra) {
    Spctool::Plot::Chart chart;
    chart.xAxis = Spctool::Plot::XAxisUnitOf(XUnitNanometers);
    chart.yLabel = "Absorbance";
    for (const Spectrum& spectrum : spectra) {
        chart.lines.push_back({"bench", spectrum.X(), spectrum.Y()});
    }
    return chart;
}

void BM_LoadAndPlotPng(benchmark::State& state) {
    for (auto _ : state) {
        const std::vector<Spectrum> spectra = Load();
        benchmark::DoNotOptimize(
            Spctool::Plot::RenderChart(ChartOf(spectra), Spctool::Plot::ImageFormat::Png));
    }
}
BENCHMARK(BM_LoadAndPlotPng)->Unit(benchmark::kMillisecond);

// The parts of the plot: drawing and encoding the PNG, of spectra loaded once...
void BM_PlotPng(benchmark::State& state) {
    const std::vector<Spectrum> spectra = Load();
    const Spctool::Plot::Chart chart = ChartOf(spectra);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Spctool::Plot::RenderChart(chart, Spctool::Plot::ImageFormat::Png));
    }
}
BENCHMARK(BM_PlotPng)->Unit(benchmark::kMillisecond);

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }
};

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The picture that the plot encodes, drawn once.
std::unique_ptr<cairo_surface_t, SurfaceDeleter> DrawnChart() {
    const std::vector<Spectrum> spectra = Load();
    const Spctool::Plot::Chart chart = ChartOf(spectra);
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, chart.width, chart.height));
    cairo_t* cairo = cairo_create(surface.get());
    Spctool::Plot::DrawChart(cairo, chart);
    cairo_destroy(cairo);
    cairo_surface_flush(surface.get());
    return surface;
}

// ...and encoding alone, as the plot encodes...
void BM_EncodePng(benchmark::State& state) {
    const auto surface = DrawnChart();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Spctool::Plot::EncodePng(surface.get()));
    }
}
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);

// ...and as cairo's own writer does, at zlib's default level with every row filter tried.
void BM_EncodePngByCairo(benchmark::State& state) {
    const auto surface = DrawnChart();
    for (auto _ : state) {
        std::string bytes;
        if (cairo_surface_write_to_png_stream(surface.get(), Append, &bytes) != CAIRO_STATUS_SUCCESS) {
            state.SkipWithError("PNG encoding failed");
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_EncodePngByCairo)->Unit(benchmark::kMillisecond);

} // namespace
