// Saving and loading single-spectrum SPC files of 256, 1024 and 8192 points, next to the raw write and
// read of the same bytes in the same run. A save replaces the file durably (temporary file, fsync, rename,
// fsync of the folder), so its limit is the durable raw write; a load reads under a shared lock, so its
// limit is the locked raw read. The plain raw write and read are shown as well.
#include "acquisitionparametersbase.h"
#include "context.h"
#include "quilletspcimpl.h"
#include "save/singlefilewriter.h"
#include "savespectrumparametersspc.h"
#include "spectrometerdescription.h"
#include "spectrometerproperties.h"
#include "spectrum.h"
#include "support/scratchfolder.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

using namespace Common;

constexpr const wchar_t* c_timestamp = L"2024-03-05_14-07-00-000";

const BenchSupport::ScratchFolder& Folder() {
    static const BenchSupport::ScratchFolder folder("spcbench");
    return folder;
}

Spectrum MakeSpectrum(std::size_t n) {
    std::vector<double> x(n);
    std::vector<double> y(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = 850.0 + 800.0 * static_cast<double>(i) / static_cast<double>(n);
        y[i] = 1000.0 + 500.0 * std::sin(static_cast<double>(i) / 40.0);
    }
    auto description = std::make_shared<SpectrometerDescription>();
    description->SpectrometerType = SpectrometerTypeModel02;
    description->PolychromatorSerial = L"P1";
    Context context(L"benchmark");
    return Spectrum(YUnitCounts, y, context, description,
                    std::make_shared<SpectrometerProperties>(std::vector<double>{8.5e-07, 3.125e-09},
                                                             std::vector<double>{-272, 3.2e8}, 0, 1, 0),
                    std::make_shared<AcquisitionParametersBase>(0.01, 4), 36.5)
        .WithX(XUnitNanometers, x);
}

std::string FileContent(std::size_t n) {
    return MakeSingleFileContent(MakeSpectrum(n), c_timestamp, SpectrumFormatCommonX, L"");
}

void WriteRaw(const std::filesystem::path& path, const std::string& bytes, bool durable) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        (durable && ::fsync(fd) != 0) || ::close(fd) != 0) {
        throw std::runtime_error("raw write failed");
    }
}

// The file that the loads and the raw reads of n points read.
std::filesystem::path LoadFile(std::size_t n) {
    const auto path = Folder() / ("load" + std::to_string(n) + ".spc");
    WriteRaw(path, FileContent(n), false);
    return path;
}

void SetBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

void BM_SaveSingleFile(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const Spectrum spectrum = MakeSpectrum(n);
    SaveSpectrumParametersSpc parameters;
    const std::wstring path = (Folder() / ("save" + std::to_string(n) + ".spc")).wstring();
    for (auto _ : state) {
        SaveSingleFile(path, spectrum, c_timestamp, &parameters, L"");
    }
    SetBytes(state, FileContent(n).size());
}

// The same bytes written straight to the file, synced to disk when durable.
void BM_RawWrite(benchmark::State& state, bool durable) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string bytes = FileContent(n);
    const auto path = Folder() / ("raw" + std::to_string(n) + ".spc");
    for (auto _ : state) {
        WriteRaw(path, bytes, durable);
    }
    SetBytes(state, bytes.size());
}

// The file content without any file: the part of a save that is computed before the file is touched.
void BM_MakeSingleFileContent(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const Spectrum spectrum = MakeSpectrum(n);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MakeSingleFileContent(spectrum, c_timestamp, SpectrumFormatCommonX, L""));
    }
    SetBytes(state, FileContent(n).size());
}

void BM_Load(benchmark::State& state) {
    const auto path = LoadFile(static_cast<std::size_t>(state.range(0)));
    QuilletSpcImpl io;
    for (auto _ : state) {
        benchmark::DoNotOptimize(io.Load(path.wstring()));
    }
    SetBytes(state, std::filesystem::file_size(path));
}

void BM_RawRead(benchmark::State& state) {
    const auto path = LoadFile(static_cast<std::size_t>(state.range(0)));
    std::string buffer(std::filesystem::file_size(path), '\0');
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::read(fd, buffer.data(), buffer.size()) != static_cast<ssize_t>(buffer.size()) ||
            ::close(fd) != 0) {
            throw std::runtime_error("raw read failed");
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    SetBytes(state, buffer.size());
}

// The same read under the sharing rule of every reader of the module: a shared lock on the open file, and
// the check that the path still names the file that was locked.
void BM_RawReadLocked(benchmark::State& state) {
    const auto path = LoadFile(static_cast<std::size_t>(state.range(0)));
    std::string buffer(std::filesystem::file_size(path), '\0');
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        struct stat opened {};
        struct stat named {};
        if (fd < 0 || ::fcntl(fd, F_OFD_SETLKW, &lock) != 0 || ::fstat(fd, &opened) != 0 ||
            ::stat(path.c_str(), &named) != 0 || opened.st_ino != named.st_ino ||
            ::read(fd, buffer.data(), buffer.size()) != static_cast<ssize_t>(buffer.size()) ||
            ::close(fd) != 0) {
            throw std::runtime_error("raw read failed");
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    SetBytes(state, buffer.size());
}

BENCHMARK(BM_SaveSingleFile)->Arg(256)->Arg(1024)->Arg(8192);
BENCHMARK_CAPTURE(BM_RawWrite, Durable, true)->Arg(256)->Arg(1024)->Arg(8192);
BENCHMARK_CAPTURE(BM_RawWrite, Plain, false)->Arg(256)->Arg(1024)->Arg(8192);
BENCHMARK(BM_MakeSingleFileContent)->Arg(256)->Arg(1024)->Arg(8192);
BENCHMARK(BM_Load)->Arg(256)->Arg(1024)->Arg(8192);
BENCHMARK(BM_RawRead)->Arg(256)->Arg(1024)->Arg(8192);
BENCHMARK(BM_RawReadLocked)->Arg(256)->Arg(1024)->Arg(8192);

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
