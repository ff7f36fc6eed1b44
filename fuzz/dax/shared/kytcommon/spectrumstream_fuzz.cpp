// Arbitrary bytes read as a spectrum stream: the reader either raises CTavrinException or gives a
// spectrum that writes, reads back and writes again to the same bytes.
#include "spectrumstream.h"

#include "diagnostics/tavrinexception.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

using Tavrin::Kyt::Common::Spectrum;

std::string Rewritten(const std::string& bytes) {
    std::istringstream in(bytes, std::ios::binary);
    Spectrum spectrum;
    in >> spectrum;
    std::ostringstream out(std::ios::binary);
    out << spectrum;
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string first;
    try {
        first = Rewritten(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const Tavrin::CTavrinException&) {
        return 0;
    }
    if (Rewritten(first) != first) {
        std::abort();
    }
    return 0;
}
