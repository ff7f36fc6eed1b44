// A folder of one benchmark run beside the other temporary files, removed with its content at the end.
#pragma once

#include <filesystem>
#include <string>

namespace Tavrin::BenchSupport {

class ScratchFolder {
public:
    // The folder is named from the prefix and a unique suffix.
    explicit ScratchFolder(const std::string& namePrefix);
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    const std::filesystem::path& Path() const noexcept { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

} // namespace Tavrin::BenchSupport
