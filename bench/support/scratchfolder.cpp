/*
 * Creates a uniquely named folder in the temporary directory with mkdtemp, which fills the
 * trailing XXXXXX in place, and removes it with all its content on destruction, ignoring errors.
 */
#include "support/scratchfolder.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace Tavrin::BenchSupport {

ScratchFolder::ScratchFolder(const std::string& namePrefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (namePrefix + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace Tavrin::BenchSupport
