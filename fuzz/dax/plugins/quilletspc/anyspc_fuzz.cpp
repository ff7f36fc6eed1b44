// Arbitrary bytes read with the reader of every SPC variant, from memory and from a file: either both raise
// CTavrinException, or both give the same sub-files, whose values the bytes hold; anything else, a crash or
// an allocation beyond the input ends the run.
#include "anyspcreader.h"
#include "diagnostics/tavrinexception.h"
#include "support/inputfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

using Tavrin::Kyt::QuilletSpc::AnySpcFile;

template <typename Read> std::optional<AnySpcFile> Attempt(Read read) {
    try {
        return read();
    } catch (const Tavrin::CTavrinException&) {
        return std::nullopt;
    }
}

// The same bits, NaN included.
bool Same(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Tavrin::FuzzSupport::InputFile input("fuzz_anyspc");
    input.Write(data, size);
    const auto inMemory = Attempt([&] {
        return Tavrin::Kyt::QuilletSpc::ParseAnySpc(std::as_bytes(std::span(data, size)), L"fuzz.spc");
    });
    const auto fromFile =
        Attempt([&] { return Tavrin::Kyt::QuilletSpc::ReadAnySpc(input.Path().wstring()); });
    if (inMemory.has_value() != fromFile.has_value()) {
        std::abort();
    }
    if (!inMemory) {
        return 0;
    }
    // Every Y value takes at least two bytes of its own, and every sub-file has an X value for each.
    std::size_t values = 0;
    const auto& subfiles = inMemory->subfiles;
    if (subfiles.empty() || subfiles.size() != fromFile->subfiles.size() ||
        inMemory->logText != fromFile->logText) {
        std::abort();
    }
    for (std::size_t i = 0; i < subfiles.size(); ++i) {
        const auto& subfile = subfiles[i];
        values += subfile.y.size();
        if (subfile.x == nullptr || subfile.x->size() != subfile.y.size() ||
            !Same(subfile.y, fromFile->subfiles[i].y) || !Same(*subfile.x, *fromFile->subfiles[i].x)) {
            std::abort();
        }
    }
    if (2 * values > size) {
        std::abort();
    }
    return 0;
}
