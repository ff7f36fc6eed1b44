// Arbitrary bytes read with the reader of every SPC variant: it either raises CTavrinException or gives
// sub-files whose values the bytes hold; any other exception, a crash or an allocation beyond the input
// ends the run.
#include "anyspcreader.h"
#include "diagnostics/tavrinexception.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto file =
            Tavrin::Kyt::QuilletSpc::ParseAnySpc(std::as_bytes(std::span(data, size)), L"fuzz.spc");
        // Every Y value takes at least two bytes of its own, and every sub-file has an X value for each.
        std::size_t values = 0;
        for (const auto& subfile : file.subfiles) {
            values += subfile.y.size();
            if (subfile.x == nullptr || subfile.x->size() != subfile.y.size()) {
                std::abort();
            }
        }
        if (file.subfiles.empty() || 2 * values > size) {
            std::abort();
        }
    } catch (const Tavrin::CTavrinException&) {
    }
    return 0;
}
