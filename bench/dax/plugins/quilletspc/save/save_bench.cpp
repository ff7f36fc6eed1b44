// SaveSpectrum end to end for a 1024-point spectrum (names, running index, file), next to its limits in the
// same run: new files with the running index beside the same bytes written durably to new files (the
// writer syncs the file and its folder), and appends to one file beside a direct Append of the same
// spectrum, which leaves the save road's own cost on an append (naming, size rule).
#include "append/appender.h"
#include "quilletspcimpl.h"
#include "save/singlefilewriter.h"
#include "savespectrumparametersspc.h"

#include "acquisitionparametersbase.h"
#include "context.h"
#include "spectrometerdescription.h"
#include "spectrometerproperties.h"
#include "spectrum.h"
#include "stringformatter.h"
#include "support/scratchfolder.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

using namespace Common;

constexpr std::size_t c_points = 1024;
// Appends stay far below the size limit, so that every one goes to the same file.
constexpr std::int64_t c_appends = 2000;

Spectrum MakeSpectrum() {
    std::vector<double> x(c_points);
    std::vector<double> y(c_points);
    for (std::size_t i = 0; i < c_points; ++i) {
        x[i] = 850.0 + 0.78125 * static_cast<double>(i);
        y[i] = 1000.0 + 500.0 * std::sin(static_cast<double>(i) / 40.0);
    }
    auto description = std::make_shared<SpectrometerDescription>();
    description->SpectrometerType = SpectrometerTypeModel01;
    return Spectrum(YUnitCounts, y, Context(L"bench"), description,
                    std::make_shared<SpectrometerProperties>(std::vector<double>{8.5e-07, 7.8e-10},
                                                             std::vector<double>{-272, 3.2e8}, 0, 1, 0),
                    std::make_shared<AcquisitionParametersBase>(0.01, 1), 36.5)
        .WithX(XUnitNanometers, x);
}

std::shared_ptr<SaveSpectrumParametersSpc> Parameters(const BenchSupport::ScratchFolder& folder,
                                                      FileNameMode mode, bool append) {
    auto parameters = std::make_shared<SaveSpectrumParametersSpc>();
    parameters->Folder = std::make_shared<StringFormatter>(folder.Path().wstring());
    parameters->Name = std::make_shared<StringFormatter>(L"S");
    parameters->FileNameMode = mode;
    parameters->Append = append;
    parameters->MaximumFileSize = 20'000'000;
    return parameters;
}

void BM_SaveSpectrumNewFileWithIndex(benchmark::State& state) {
    const BenchSupport::ScratchFolder folder("bench-save-");
    QuilletSpcImpl io;
    io.SetParameters(Parameters(folder, FileNameModeIncrement, false));
    const Spectrum spectrum = MakeSpectrum();
    for (auto _ : state) {
        benchmark::DoNotOptimize(io.SaveSpectrum(spectrum, nullptr, nullptr, L""));
    }
}

// The bytes of such a file, each time to a new file, synced, and the folder synced after it.
void BM_RawDurableNewFile(benchmark::State& state) {
    const BenchSupport::ScratchFolder folder("bench-save-");
    const std::string bytes =
        MakeSingleFileContent(MakeSpectrum(), L"2024-03-05_14-07-00-000", SpectrumFormatCommonX, L"");
    const int directory = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::int64_t i = 0;
    for (auto _ : state) {
        const auto path = folder.Path() / ("raw" + std::to_string(i++) + ".spc");
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::fsync(fd) != 0 || ::close(fd) != 0 || ::fsync(directory) != 0) {
            throw std::runtime_error("raw write failed");
        }
    }
    ::close(directory);
}

void BM_SaveSpectrumAppend(benchmark::State& state) {
    const BenchSupport::ScratchFolder folder("bench-save-");
    QuilletSpcImpl io;
    io.SetParameters(Parameters(folder, FileNameModeName, true));
    const Spectrum spectrum = MakeSpectrum();
    io.SaveSpectrum(spectrum, nullptr, nullptr, L"");
    for (auto _ : state) {
        benchmark::DoNotOptimize(io.SaveSpectrum(spectrum, nullptr, nullptr, L""));
    }
}

void BM_DirectAppend(benchmark::State& state) {
    const BenchSupport::ScratchFolder folder("bench-save-");
    const auto parameters = Parameters(folder, FileNameModeName, true);
    const std::wstring path = (folder.Path() / "S.spc").wstring();
    const Spectrum spectrum = MakeSpectrum();
    SaveSingleFile(path, spectrum, L"2024-03-05_14-07-00-000", parameters.get(), L"");
    for (auto _ : state) {
        Append(path, spectrum, parameters.get());
    }
}

BENCHMARK(BM_SaveSpectrumNewFileWithIndex)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawDurableNewFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveSpectrumAppend)->Iterations(c_appends)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectAppend)->Iterations(c_appends)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
