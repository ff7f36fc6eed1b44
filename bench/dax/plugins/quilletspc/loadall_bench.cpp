// LoadAll of a file of 10,000 sub-files of 1024 points over one common X array (41 MB), next to its
// physical limit in the same run: reading the same bytes and widening their floats to doubles. The load's
// peak memory is given against the Y values as doubles (counter peak_over_y, from the kernel's peak
// resident size, reset before each load). A second file, of 6,000 one-point sub-files whose first spectrum
// has a 100,000-character description, gives the peak memory of its load against its size (counter
// peak_over_file): the sub-files share their texts, so it stays a small multiple of the file.
#include "quilletspcimpl.h"
#include "records/spcfloats.h"
#include "records/spcrecords.h"
#include "spectrum.h"
#include "support/largespcfile.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

using namespace Common;

constexpr std::uint32_t c_subfiles = 10'000;
constexpr std::uint32_t c_points = 1024;

// Main header, common X array, the sub-files, and the log block of a file that this module wrote.
BenchSupport::LargeSpcContent Content() {
    std::vector<double> x(c_points);
    std::vector<double> y(c_points);
    for (std::uint32_t i = 0; i < c_points; ++i) {
        x[i] = 850.0 + 0.78125 * i;
        y[i] = 1000.0 + 500.0 * std::sin(i / 40.0);
    }
    auto description = std::make_shared<SpectrometerDescription>();
    description->SpectrometerType = SpectrometerTypeModel02;
    description->PolychromatorSerial = L"P1";
    const Spectrum spectrum =
        Spectrum(YUnitCounts, y, Context(L"benchmark"), description,
                 std::make_shared<SpectrometerProperties>(std::vector<double>{8.5e-07, 3.125e-09},
                                                          std::vector<double>{-272, 3.2e8}, 0, 1, 0),
                 std::make_shared<AcquisitionParametersBase>(0.01, 4), 36.5)
            .WithX(XUnitNanometers, x);
    BenchSupport::LargeSpcContent content = BenchSupport::SavedByThisModule(spectrum);
    content.subfiles = c_subfiles;
    content.y = [y](std::uint32_t) { return y; };
    content.subfileHeader = [](std::uint32_t i) {
        SpcSubfileHeader subHeader;
        subHeader.subtime = static_cast<float>(i);
        subHeader.subnext = subHeader.subtime;
        subHeader.subwlevel = 36.5F;
        return subHeader;
    };
    return content;
}

const BenchSupport::LargeSpcFile& File() {
    static const BenchSupport::LargeSpcFile file("loadallbench", Content());
    return file;
}

constexpr std::uint32_t c_longTextSubfiles = 6'000;

const BenchSupport::LargeSpcFile& LongTextFile() {
    static const BenchSupport::LargeSpcFile file("loadalllongtext", [] {
        auto description = std::make_shared<SpectrometerDescription>();
        description->SpectrometerType = SpectrometerTypeModel02;
        const Spectrum spectrum =
            Spectrum(YUnitCounts, {1000.0}, Context(std::wstring(100'000, L'd')), description,
                     std::make_shared<SpectrometerProperties>(std::vector<double>{8.5e-07, 3.125e-09},
                                                              std::vector<double>{-272, 3.2e8}, 0, 1, 0),
                     std::make_shared<AcquisitionParametersBase>(0.01, 4), 36.5)
                .WithX(XUnitNanometers, {850.0});
        BenchSupport::LargeSpcContent content = BenchSupport::SavedByThisModule(spectrum);
        content.subfiles = c_longTextSubfiles;
        content.y = [](std::uint32_t i) { return std::vector<double>{static_cast<double>(i)}; };
        return content;
    }());
    return file;
}

// Resident size now and at its peak, in bytes; writing 5 to clear_refs resets the peak.
std::uint64_t StatusValue(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(key)) {
            return std::stoull(line.substr(key.size())) * 1024;
        }
    }
    return 0;
}

// Gives the memory of the previous load back to the system first, so that the peak is this load's.
void ResetPeak() {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

constexpr double c_yDoubles = 8.0 * c_subfiles * c_points;

void BM_LoadAll(benchmark::State& state) {
    const std::wstring path = File().Path().wstring();
    double peakOverY = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPeak();
        const std::uint64_t before = StatusValue("VmRSS:");
        state.ResumeTiming();
        {
            const auto spectra = QuilletSpcImpl().LoadAll(path, nullptr);
            benchmark::DoNotOptimize(spectra.data());
        }
        state.PauseTiming();
        const std::uint64_t peak = StatusValue("VmHWM:");
        state.ResumeTiming();
        peakOverY = std::max(peakOverY, static_cast<double>(peak - std::min(peak, before)) / c_yDoubles);
    }
    state.counters["peak_over_y"] = peakOverY;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(File().Path())));
}

// The limit: the bytes of the file read in blocks into one buffer, and the Y floats of each sub-file
// widened into a new vector of doubles.
void BM_ReadAndWiden(benchmark::State& state) {
    const auto& path = File().Path();
    const auto size = static_cast<std::size_t>(std::filesystem::file_size(path));
    constexpr std::size_t c_subfileSize = SpcSubfileHeader::c_size + 4 * c_points;
    constexpr std::size_t c_block = 256 * c_subfileSize;
    std::vector<float> block(c_block / 4);
    for (auto _ : state) {
        // Fresh memory, as for the load.
        state.PauseTiming();
        ::malloc_trim(0);
        state.ResumeTiming();
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        std::vector<std::vector<double>> y(c_subfiles);
        std::size_t offset = SpcMainHeader::c_size + 4 * c_points;
        for (std::uint32_t first = 0; first < c_subfiles; first += 256) {
            const std::uint32_t count = std::min<std::uint32_t>(256, c_subfiles - first);
            const std::size_t length = count * c_subfileSize;
            if (fd < 0 || ::pread(fd, block.data(), length, static_cast<off_t>(offset)) !=
                              static_cast<ssize_t>(length)) {
                throw std::runtime_error("raw read failed");
            }
            for (std::uint32_t i = 0; i < count; ++i) {
                y[first + i] = WidenSpcFloats(
                    std::span(block).subspan((i * c_subfileSize + SpcSubfileHeader::c_size) / 4, c_points));
            }
            offset += length;
        }
        ::close(fd);
        benchmark::DoNotOptimize(y.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

void BM_LoadAllLongText(benchmark::State& state) {
    const std::wstring path = LongTextFile().Path().wstring();
    const auto fileSize = static_cast<double>(std::filesystem::file_size(LongTextFile().Path()));
    double peakOverFile = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPeak();
        const std::uint64_t before = StatusValue("VmRSS:");
        state.ResumeTiming();
        {
            const auto spectra = QuilletSpcImpl().LoadAll(path, nullptr);
            benchmark::DoNotOptimize(spectra.data());
        }
        state.PauseTiming();
        const std::uint64_t peak = StatusValue("VmHWM:");
        state.ResumeTiming();
        peakOverFile = std::max(peakOverFile, static_cast<double>(peak - std::min(peak, before)) / fileSize);
    }
    state.counters["peak_over_file"] = peakOverFile;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fileSize));
}

BENCHMARK(BM_LoadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAllLongText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndWiden)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
