// 10,000 appends of 1024-point spectra into one growing file in each spectrum format, next to the raw
// writes of the same number of bytes at the same offsets, into a file held open, into a file opened for
// each append, and with the flushes and the saved bytes that make an append survive a kill or power cut.
#include "append/appender.h"
#include "records/spcrecords.h"
#include "save/singlefilewriter.h"
#include "savespectrumparametersspc.h"

#include "acquisitionparametersbase.h"
#include "context.h"
#include "platform/filetime.h"
#include "spectrometerdescription.h"
#include "spectrometerproperties.h"
#include "spectrum.h"
#include "support/scratchfolder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

using namespace Common;

constexpr std::size_t c_points = 1024;
constexpr std::int64_t c_appends = 10'000;

Spectrum MakeSpectrum(double seconds) {
    std::vector<double> x(c_points);
    std::vector<double> y(c_points);
    for (std::size_t i = 0; i < c_points; ++i) {
        x[i] = 850.0 + 0.78125 * static_cast<double>(i);
        y[i] = 1000.0 + static_cast<double>(i % 97) + seconds;
    }
    auto description = std::make_shared<SpectrometerDescription>();
    description->SpectrometerType = SpectrometerTypeModel01;
    description->SpectrometerWavelengthMin = 8.5e-07;
    description->SpectrometerWavelengthMax = 1.65e-06;
    Platform::SYSTEMTIME start{2024, 3, 0, 5, 14, 7, 0, 0};
    Platform::FILETIME time;
    Platform::SystemTimeToFileTime(start, time);
    time = Platform::FileTimeFromUInt64(Platform::ToUInt64(time) + static_cast<std::uint64_t>(seconds * 1e7));
    return Spectrum(YUnitCounts, y, Context(time, L"bench"), description,
                    std::make_shared<SpectrometerProperties>(std::vector<double>{8.5e-07, 7.8e-10},
                                                             std::vector<double>{-272, 3.2e8}, 0, 1, 0),
                    std::make_shared<AcquisitionParametersBase>(0.01, 1), 36.5)
        .WithX(XUnitNanometers, x);
}

SaveSpectrumParametersSpc Parameters(SpectrumFormat format) {
    SaveSpectrumParametersSpc parameters;
    parameters.SpectrumFormat = format;
    return parameters;
}

// The file that the appends grow: one spectrum, saved in the format.
std::string SaveFirst(const std::filesystem::path& path, SpectrumFormat format) {
    const auto parameters = Parameters(format);
    SaveSingleFile(path.wstring(), MakeSpectrum(0), L"2024-03-05_14-07-00-000", &parameters, L"");
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_Append(benchmark::State& state) {
    const auto format = static_cast<SpectrumFormat>(state.range(0));
    const BenchSupport::ScratchFolder folder("bench-append-");
    const auto path = folder / "grown.spc";
    const std::string first = SaveFirst(path, format);
    const auto parameters = Parameters(format);
    const Spectrum spectrum = MakeSpectrum(1);
    for (auto _ : state) {
        Append(path.wstring(), spectrum, &parameters);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(std::filesystem::file_size(path) - first.size()));
}

// What an append writes, without reading, checking or locking: the new sub-file (and in the own-X format
// the whole directory) with the log block behind it, and the main header. With byName the file is opened
// for each append and closed after it, as an append by file name must; else it stays open. Durable adds
// what an append that a kill or power cut cannot break needs at the least: the bytes that it overwrites
// (the log block and the main header) written to a new file beside it and flushed with the folder before
// the writes, the file flushed after them, and that new file removed and the folder flushed again.
void RawWrites(benchmark::State& state, bool byName, bool durable) {
    const auto format = static_cast<SpectrumFormat>(state.range(0));
    const BenchSupport::ScratchFolder folder("bench-append-");
    const auto path = folder / "raw.spc";
    const auto journal = folder / "raw.spc-journal";
    const std::string first = SaveFirst(path, format);
    const std::size_t logSize =
        first.size() - DecodeRecord<SpcMainHeader>(std::span<const std::byte, 512>(
                                                       reinterpret_cast<const std::byte*>(first.data()), 512))
                           .flogoff;
    const bool ownX = format == SpectrumFormatOwnX;
    const std::size_t subfile = 32 + (ownX ? 8 : 4) * c_points;
    std::vector<char> bytes(subfile + 12 * (c_appends + 2) + logSize, '\x5A');
    // Sub-files start behind the first one (the converted one in the own-X format).
    std::size_t offset = 512 + 32 + (format == SpectrumFormatEvenX ? 4 : 8) * c_points;
    std::size_t count = 1;
    const int directory = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int fd = byName ? -1 : ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    for (auto _ : state) {
        if (byName) {
            fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        }
        const std::size_t overwritten = 512 + (ownX ? 12 * count : 0) + logSize;
        if (durable) {
            const int saved = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (saved < 0 || ::write(saved, bytes.data(), overwritten) != static_cast<ssize_t>(overwritten) ||
                ::fdatasync(saved) != 0 || ::close(saved) != 0 || ::fsync(directory) != 0) {
                state.SkipWithError("journal failed");
                break;
            }
        }
        const std::size_t tail = subfile + (ownX ? 12 * (count + 1) : 0) + logSize;
        if (::pwrite(fd, bytes.data(), tail, static_cast<off_t>(offset)) != static_cast<ssize_t>(tail) ||
            ::pwrite(fd, bytes.data(), 512, 0) != 512) {
            state.SkipWithError("write failed");
            break;
        }
        if (durable && (::fdatasync(fd) != 0 || ::unlink(journal.c_str()) != 0 || ::fsync(directory) != 0)) {
            state.SkipWithError("flush failed");
            break;
        }
        if (byName) {
            ::close(fd);
        }
        offset += subfile;
        ++count;
    }
    if (!byName) {
        ::close(fd);
    }
    ::close(directory);
    state.SetBytesProcessed(static_cast<std::int64_t>(std::filesystem::file_size(path) - first.size()));
}

void BM_RawWrites(benchmark::State& state) {
    RawWrites(state, false, false);
}
void BM_RawWritesByName(benchmark::State& state) {
    RawWrites(state, true, false);
}
void BM_RawWritesDurable(benchmark::State& state) {
    RawWrites(state, true, true);
}

BENCHMARK(BM_RawWrites)
    ->ArgName("format")
    ->DenseRange(0, 2)
    ->Iterations(c_appends)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWritesByName)
    ->ArgName("format")
    ->DenseRange(0, 2)
    ->Iterations(c_appends)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWritesDurable)
    ->ArgName("format")
    ->DenseRange(0, 2)
    ->Iterations(c_appends)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Append)->ArgName("format")->DenseRange(0, 2)->Iterations(c_appends)->Unit(
    benchmark::kMillisecond);

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
