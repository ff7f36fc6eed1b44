// Arbitrary bytes loaded with LoadAll: it either raises CTavrinException (or, for a number in the log text,
// the standard library's conversion failure) or gives spectra whose values the file holds; any other
// exception, a crash or an allocation beyond the input ends the run.
#include "diagnostics/tavrinexception.h"
#include "quilletspcimpl.h"
#include "spectrum.h"
#include "support/inputfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Tavrin::FuzzSupport::InputFile input("fuzz_loadall");
    input.Write(data, size);
    const auto& path = input.Path();
    try {
        Tavrin::Kyt::QuilletSpc::QuilletSpcImpl io;
        const auto spectra = io.LoadAll(path.wstring(), nullptr);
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
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    return 0;
}
