// Arbitrary bytes loaded as an SPC file: Load either raises CTavrinException or gives a spectrum; any other
// exception, a crash or an allocation beyond the input ends the run.
#include "diagnostics/tavrinexception.h"
#include "quilletspcimpl.h"
#include "spectrum.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// One file of this process, rewritten with every input and removed at exit.
struct InputFile {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("fuzz_spcload_" + std::to_string(::getpid()) + ".spc");
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const InputFile input;
    const auto& path = input.path;
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
            std::abort();
        }
    }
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
