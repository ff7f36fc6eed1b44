// Writing and reading the binary stream of a 1024-point spectrum, next to copying and streaming the same
// number of bytes in one block.
#include "spectrumstream.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <vector>

namespace Tavrin::Kyt::Common {
namespace {

constexpr std::size_t c_points = 1024;

// Fixed memory that the output stream fills again on every iteration, without allocating.
class OutputBuffer : public std::streambuf {
public:
    // The capacity is the exact size of one spectrum's stream, so every iteration's write fits.
    // Rewinding in the constructor makes the put area cover all of it.
    explicit OutputBuffer(std::size_t capacity) : m_bytes(capacity) { Rewind(); }
    // Moves the put pointer back to the start, so the next write overwrites the same bytes.
    // Without this, the second write would find the put area full.
    void Rewind() { setp(m_bytes.data(), m_bytes.data() + m_bytes.size()); }

private:
    std::vector<char> m_bytes;
};

// Memory that the input stream reads again on every iteration; it can seek, as a file or a string can.
class InputBuffer : public std::streambuf {
public:
    // The string is taken by value and kept, so the get area stays valid for the buffer's whole
    // life.
    explicit InputBuffer(std::string bytes) : m_bytes(std::move(bytes)) { Rewind(); }
    void Rewind() { setg(m_bytes.data(), m_bytes.data(), m_bytes.data() + m_bytes.size()); }

protected:
    // Seeks within the held bytes, as reading a spectrum may do. Only the input side can seek; a
    // request for the output side fails with -1, the standard failure position.
    pos_type seekoff(off_type offset, std::ios::seekdir direction, std::ios::openmode which) override {
        if ((which & std::ios::in) == 0) {
            return pos_type(off_type(-1));
        }
        // The base is 0, the current read offset or the size. For example, at offset 100, a seek
        // of -20 from cur gives a target of 80.
        const off_type base = direction == std::ios::beg   ? 0
                              : direction == std::ios::cur ? gptr() - eback()
                                                           : egptr() - eback();
        const off_type target = base + offset;
        // The target may equal the size (the end) but not pass it, and may not go below 0.
        if (target < 0 || target > egptr() - eback()) {
            return pos_type(off_type(-1));
        }
        // Only the read pointer moves; the bounds of the get area stay the same.
        setg(eback(), eback() + target, egptr());
        return pos_type(target);
    }
    // An absolute position is a seek from the beginning.
    pos_type seekpos(pos_type position, std::ios::openmode which) override {
        return seekoff(off_type(position), std::ios::beg, which);
    }

private:
    std::string m_bytes;
};

Spectrum MakeSpectrum() {
    std::vector<double> y(c_points);
    for (std::size_t i = 0; i < y.size(); ++i) {
        // The values spread over roughly 1000 to 2364 in a scrambled order. For example, i = 1
        // gives 7919 % 4093 = 3826, so 1000 + 3826 / 3 ≈ 2275.33.
        y[i] = 1000.0 + static_cast<double>((i * 7919) % 4093) / 3.0;
    }
    const Spectrum spectrum(YUnitCounts, std::move(y), Context(L"benchmark"),
                            std::make_shared<const SpectrometerDescription>(
                                L"P1", L"D1", L"C1", L"1.0", SlitIdStandard90,
                                std::vector<std::int32_t>{3, 17}, 16, 0.0, 0.0, 0.0, SpectrometerTypeModel02),
                            std::make_shared<const SpectrometerProperties>(
                                std::vector<double>{8.5e-07, 1.5e-09, 1e-14},
                                std::vector<double>{-566.0, 6.6e08, 1e14}, 0.1, 0.8, 0.1),
                            std::make_shared<const AcquisitionParametersBase>(0.01, 4), 25.0);
    return spectrum.WithOperations({Operation::Original});
}

// The whole binary stream of the spectrum. It is used for its size and as the bytes that the
// reading benchmarks read.
std::string StreamOf(const Spectrum& spectrum) {
    std::ostringstream out(std::ios::binary);
    out << spectrum;
    return out.str();
}

void WriteSpectrum(benchmark::State& state) {
    const Spectrum spectrum = MakeSpectrum();
    // The stream is measured once, so the fixed buffer holds exactly one spectrum.
    const std::size_t size = StreamOf(spectrum).size();
    OutputBuffer buffer(size);
    std::ostream out(&buffer);
    for (auto _ : state) {
        buffer.Rewind();
        out << spectrum;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void ReadSpectrum(benchmark::State& state) {
    const std::string bytes = StreamOf(MakeSpectrum());
    InputBuffer buffer(bytes);
    std::istream in(&buffer);
    // The spectrum is built once outside the loop, so each read assigns into the same object.
    Spectrum spectrum;
    for (auto _ : state) {
        // Each read starts again from the first byte.
        buffer.Rewind();
        in >> spectrum;
        benchmark::DoNotOptimize(spectrum.Y().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The copy baseline: the same number of bytes moved in one memcpy, with no stream involved.
void CopySameBytes(benchmark::State& state) {
    const std::string source = StreamOf(MakeSpectrum());
    std::vector<char> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

// The streaming baseline: the same bytes written with a single write call, so the gap to
// WriteSpectrum shows the cost of writing field by field.
void WriteSameBytesInOneBlock(benchmark::State& state) {
    const std::string source = StreamOf(MakeSpectrum());
    OutputBuffer buffer(source.size());
    std::ostream out(&buffer);
    for (auto _ : state) {
        buffer.Rewind();
        out.write(source.data(), static_cast<std::streamsize>(source.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

void ReadSameBytesInOneBlock(benchmark::State& state) {
    const std::string source = StreamOf(MakeSpectrum());
    InputBuffer buffer(source);
    std::istream in(&buffer);
    std::vector<char> target(source.size());
    for (auto _ : state) {
        buffer.Rewind();
        // One read of the whole block, the counterpart of ReadSpectrum.
        in.read(target.data(), static_cast<std::streamsize>(target.size()));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

BENCHMARK(WriteSpectrum);
BENCHMARK(ReadSpectrum);
BENCHMARK(CopySameBytes);
BENCHMARK(WriteSameBytesInOneBlock);
BENCHMARK(ReadSameBytesInOneBlock);

} // namespace
} // namespace Tavrin::Kyt::Common
