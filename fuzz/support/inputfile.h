// The file that a fuzz target writes each input to, for readers that take a file name: one file of this
// process, named after the target, rewritten with every input and removed at exit.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace Tavrin::FuzzSupport {

class InputFile {
public:
    explicit InputFile(const std::string& target)
        : m_path(std::filesystem::temp_directory_path() /
                 (target + "_" + std::to_string(::getpid()) + ".spc")) {}
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }

    const std::filesystem::path& Path() const noexcept { return m_path; }

    // A failing write is the harness's fault, never the input's: it ends the run.
    void Write(const std::uint8_t* data, std::size_t size) const {
        FILE* file = std::fopen(m_path.c_str(), "wb");
        if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
            std::abort();
        }
    }

private:
    std::filesystem::path m_path;
};

} // namespace Tavrin::FuzzSupport
