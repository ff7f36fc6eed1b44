// The reader of every SPC variant on files of 10,000 sub-files of 1024 points over one common X array, with
// 16-bit and with 32-bit integer Y values, next to their physical limit in the same run: reading the same
// bytes and widening the integers of each sub-file, scaled by their power of two, into doubles.
#include "anyspcreader.h"
#include "records/littleendian.h"
#include "records/spcrecords.h"
#include "support/largespcfile.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

constexpr std::uint32_t c_subfiles = 10'000;
constexpr std::uint32_t c_points = 1024;
// Each Y value is scaled by 16 for 16-bit files and by 65536 for 32-bit files, so the peaks stay
// inside the integer range: 1500 × 16 = 24,000, below 32,767.
constexpr std::int8_t c_exponent = 16;

// The file of this run with Y values of 16 or 32 bits.
BenchSupport::LargeSpcContent Content(std::int64_t bits) {
    BenchSupport::LargeSpcContent content;
    SpcMainHeader& mainHeader = content.mainHeader;
    mainHeader.fversn = c_newFormatVersion;
    mainHeader.fexp = c_exponent;
    mainHeader.ffirst = 850.0;
    // The last X is 850 + 0.78125 × 1023 = 1649.21875, the same value that the loop below gives
    // for i = 1023.
    mainHeader.flast = 850.0 + 0.78125 * (c_points - 1);
    mainHeader.fxtype = 3;
    mainHeader.fytype = 4;
    content.x.resize(c_points);
    std::vector<double> y(c_points);
    for (std::uint32_t i = 0; i < c_points; ++i) {
        content.x[i] = mainHeader.ffirst + 0.78125 * i;
        y[i] = (1000.0 + 500.0 * std::sin(i / 40.0)) * (bits == 16 ? 16 : 65536);
    }
    content.subfiles = c_subfiles;
    content.storage = bits == 16 ? BenchSupport::SpcYStorage::Int16 : BenchSupport::SpcYStorage::Int32;
    // The lambda ignores the index and copies the one Y array, so every sub-file holds the same
    // values.
    content.y = [y](std::uint32_t) { return y; };
    content.subfileHeader = [](std::uint32_t i) {
        SpcSubfileHeader subHeader;
        subHeader.subtime = static_cast<float>(i);
        return subHeader;
    };
    return content;
}

// Both statics are built on the first call, whichever width it asks for, so that call pays for
// writing both files outside the timed loop.
const BenchSupport::LargeSpcFile& File(std::int64_t bits) {
    static const BenchSupport::LargeSpcFile sixteen("anyspcbench", Content(16));
    static const BenchSupport::LargeSpcFile thirtyTwo("anyspcbench", Content(32));
    return bits == 16 ? sixteen : thirtyTwo;
}

void BM_ReadAnySpc(benchmark::State& state) {
    const BenchSupport::LargeSpcFile& file = File(state.range(0));
    const std::wstring path = file.Path().wstring();
    for (auto _ : state) {
        // The trim runs with timing paused and returns freed memory to the system, so each read
        // starts from fresh memory.
        state.PauseTiming();
        ::malloc_trim(0);
        state.ResumeTiming();
        const AnySpcFile read = ReadAnySpc(path);
        benchmark::DoNotOptimize(read.subfiles.data());
    }
    // Throughput counts the whole file once per iteration, headers and X array included.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(file.Path())));
}

template <typename Integer>
void Widen(std::span<const std::byte> bytes, std::vector<double>& y, double scale) {
    for (std::size_t k = 0; k < y.size(); ++k) {
        // Integer k sits at byte k × sizeof(Integer) of the span, and exactly y.size() integers
        // are read from it.
        y[k] = LoadLittleEndian<Integer>(bytes, k * sizeof(Integer)) * scale;
    }
}

// The limit: the bytes read in blocks of 256 sub-files into one buffer, and the integers of each sub-file
// widened into a new vector of doubles.
void BM_ReadAndWiden(benchmark::State& state) {
    const BenchSupport::LargeSpcFile& file = File(state.range(0));
    // The benchmark argument gives the width in bytes: 16 / 8 = 2 or 32 / 8 = 4.
    const auto width = static_cast<std::size_t>(state.range(0) / 8);
    const std::size_t subfileSize = SpcSubfileHeader::c_size + width * c_points;
    // With an exponent of 16, the scale is 2^(16 − 16) = 1 for 16-bit values and 2^(16 − 32) =
    // 2^−16 for 32-bit values.
    const double scale = std::ldexp(1.0, c_exponent - (width == 2 ? 16 : 32));
    // The block is allocated once, outside the loop; only the Y vectors are allocated inside the
    // timing.
    std::vector<std::byte> block(256 * subfileSize);
    for (auto _ : state) {
        state.PauseTiming();
        ::malloc_trim(0);
        state.ResumeTiming();
        const int fd = ::open(file.Path().c_str(), O_RDONLY | O_CLOEXEC);
        std::vector<std::vector<double>> y(c_subfiles);
        // Sub-files start behind the main header and the common X array of 1024 four-byte values.
        std::size_t offset = SpcMainHeader::c_size + 4 * c_points;
        for (std::uint32_t first = 0; first < c_subfiles; first += 256) {
            // 10,000 = 39 × 256 + 16, so the last block holds only 16 sub-files.
            const std::uint32_t count = std::min<std::uint32_t>(256, c_subfiles - first);
            const std::size_t length = count * subfileSize;
            // A failed open is only caught here, at the first block, and a short read throws as
            // well.
            if (fd < 0 || ::pread(fd, block.data(), length, static_cast<off_t>(offset)) !=
                              static_cast<ssize_t>(length)) {
                throw std::runtime_error("raw read failed");
            }
            for (std::uint32_t i = 0; i < count; ++i) {
                auto& values = y[first + i];
                values.resize(c_points);
                // The header of each sub-file is skipped, so the span starts at its first integer.
                const auto bytes = std::span(block).subspan(i * subfileSize + SpcSubfileHeader::c_size);
                if (width == 2) {
                    Widen<std::int16_t>(bytes, values, scale);
                } else {
                    Widen<std::int32_t>(bytes, values, scale);
                }
            }
            offset += length;
        }
        ::close(fd);
        benchmark::DoNotOptimize(y.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(file.Path())));
}

BENCHMARK(BM_ReadAnySpc)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndWiden)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
