// Arbitrary bytes loaded with LoadAll: it either raises CTavrinException or gives spectra whose values the
// file holds, in memory proportional to the file (sub-files share their descriptors and texts); any other
// exception, a crash or an allocation beyond the input ends the run.
#include "diagnostics/tavrinexception.h"
#include "quilletspcimpl.h"
#include "spectrum.h"
#include "support/inputfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#define QUILLET_HEAP_IN_USE() __sanitizer_get_current_allocated_bytes()
#else
#include <malloc.h>
#define QUILLET_HEAP_IN_USE() ::mallinfo2().uordblks
#endif

namespace {

// What a spectrum of one value may hold beside its value (the object, its vectors and their blocks), per
// byte of the smallest sub-file (a 32-byte header and one float); and what is made once per load.
constexpr std::size_t c_bytesPerInputByte = 64;
constexpr std::size_t c_perLoad = std::size_t{1} << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Tavrin::FuzzSupport::InputFile input("fuzz_loadall");
    input.Write(data, size);
    const auto& path = input.Path();
    try {
        Tavrin::Kyt::QuilletSpc::QuilletSpcImpl io;
        const std::size_t before = QUILLET_HEAP_IN_USE();
        const auto spectra = io.LoadAll(path.wstring(), nullptr);
        const std::size_t after = QUILLET_HEAP_IN_USE();
        const std::size_t held = after > before ? after - before : 0;
        if (held > c_bytesPerInputByte * size + c_perLoad) {
            std::abort();
        }
        // Every Y value is a float of the file, and sub-files do not share their bytes.
        std::size_t values = 0;
        for (const auto& spectrum : spectra) {
            values += spectrum.Y().size();
            if (spectrum.X().size() != spectrum.Y().size()) {
                std::abort();
            }
        }
        if (spectra.empty() || 4 * values > size) {
            std::abort();
        }
    } catch (const Tavrin::CTavrinException&) {
    }
    return 0;
}
