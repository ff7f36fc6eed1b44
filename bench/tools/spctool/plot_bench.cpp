// spctool plot's chart of a file of 2,000 sub-files of 1024 points (8 MB) as a PNG of 800 x 500, next to
// its physical limit in the same run: loading the same file with LoadAll, which every plot does first. The
// plot alone and its PNG encoding alone show where the rest goes.
#include "plot/chart.h"
#include "plot/imagefile.h"
#include "quilletspcimpl.h"
#include "records/spcfloats.h"
#include "records/spcrecords.h"
#include "singlefilewriter.h"
#include "spectrum.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace Tavrin::Kyt::Common;
using namespace Tavrin::Kyt::QuilletSpc;

constexpr std::uint32_t c_subfiles = 2'000;
constexpr std::uint32_t c_points = 1024;

// A multi-file over one common X array, each sub-file a shifted band, removed at the end.
class BenchFile {
public:
    BenchFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "plotbenchXXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            throw std::runtime_error("mkstemp failed");
        }
        ::close(fd);
        m_path = pattern;
        Write();
    }
    BenchFile(const BenchFile&) = delete;
    BenchFile& operator=(const BenchFile&) = delete;
    ~BenchFile() {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    static std::vector<double> Band(std::uint32_t subfile) {
        std::vector<double> y(c_points);
        for (std::uint32_t i = 0; i < c_points; ++i) {
            const double d = (static_cast<double>(i) - 300.0 - 0.2 * subfile) / 25.0;
            y[i] = 1000.0 * std::exp(-d * d) + 50.0 * std::sin(i / 9.0);
        }
        return y;
    }

    void Write() const {
        std::vector<double> x(c_points);
        for (std::uint32_t i = 0; i < c_points; ++i) {
            x[i] = 850.0 + 0.78125 * i;
        }
        const Spectrum spectrum =
            Spectrum(YUnitAbsorbance, Band(0), Context(L"benchmark"),
                     std::make_shared<SpectrometerDescription>(), nullptr, nullptr, 36.5)
                .WithX(XUnitNanometers, x);
        const std::string single =
            MakeSingleFileContent(spectrum, L"2024-03-05_14-07-00-000", SpectrumFormatCommonX, L"");
        const std::string logBlock =
            single.substr(SpcMainHeader::c_size + 8 * c_points + SpcSubfileHeader::c_size);
        auto mainHeader = DecodeRecord<SpcMainHeader>(
            std::span(reinterpret_cast<const std::byte*>(single.data()), SpcMainHeader::c_size)
                .first<SpcMainHeader::c_size>());
        const std::uint64_t subfileSize = SpcSubfileHeader::c_size + 4 * c_points;
        mainHeader.ftflgs = TXVALS | TMULTI | TORDRD;
        mainHeader.fnsub = c_subfiles;
        mainHeader.flogoff =
            static_cast<std::uint32_t>(SpcMainHeader::c_size + 4 * c_points + c_subfiles * subfileSize);

        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        const auto put = [&out](std::span<const std::byte> bytes) {
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        };
        put(EncodeRecord(mainHeader));
        std::vector<std::byte> floats(4 * c_points);
        StoreSpcFloats(floats, x);
        put(floats);
        for (std::uint32_t i = 0; i < c_subfiles; ++i) {
            SpcSubfileHeader subHeader;
            subHeader.subexp = c_floatExponent;
            subHeader.subindx = static_cast<std::uint16_t>(i);
            put(EncodeRecord(subHeader));
            StoreSpcFloats(floats, Band(i));
            put(floats);
        }
        out.write(logBlock.data(), static_cast<std::streamsize>(logBlock.size()));
        if (!out.flush()) {
            throw std::runtime_error("writing the benchmark file failed");
        }
    }

    std::filesystem::path m_path;
};

const BenchFile& File() {
    static const BenchFile file;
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

// ...and encoding alone, of the same picture drawn once: cairo writes PNG at zlib's default level, which it
// offers no way to change.
void BM_EncodePng(benchmark::State& state) {
    const std::vector<Spectrum> spectra = Load();
    const Spctool::Plot::Chart chart = ChartOf(spectra);
    const std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, chart.width, chart.height));
    cairo_t* cairo = cairo_create(surface.get());
    Spctool::Plot::DrawChart(cairo, chart);
    cairo_destroy(cairo);
    for (auto _ : state) {
        std::string bytes;
        if (cairo_surface_write_to_png_stream(surface.get(), Append, &bytes) != CAIRO_STATUS_SUCCESS) {
            state.SkipWithError("PNG encoding failed");
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);

} // namespace
