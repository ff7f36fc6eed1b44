// Arbitrary bytes loaded as an SPC file: Load either raises CTavrinException or gives a spectrum; any other
// exception, a crash or an allocation beyond the input ends the run.
#include "diagnostics/tavrinexception.h"
#include "quilletspcimpl.h"
#include "spectrum.h"
#include "support/inputfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Tavrin::FuzzSupport::InputFile input("fuzz_spcload");
    input.Write(data, size);
    const auto& path = input.Path();
    try {
        Tavrin::Kyt::QuilletSpc::QuilletSpcImpl io;
        const auto spectrum = io.Load(path.wstring());
        if (spectrum.X().size() > size || spectrum.Y().size() > size) {
            std::abort();
        }
    } catch (const Tavrin::CTavrinException&) {
    }
    return 0;
}
