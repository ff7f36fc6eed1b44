// Test helpers: a fresh folder for one test, removed with its content afterwards; an environment variable
// set for one test; whole text files.
#pragma once

#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace Tavrin::TestSupport {

// A uniquely named folder under the system temp directory, removed with its content on
// destruction. Copying is deleted so that only one object removes the folder.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer,
        // which data() of a non-const string gives.
        std::string pattern = (std::filesystem::temp_directory_path() / "quillet-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_path = pattern;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // The error_code overloads keep the destructor from throwing; a failure to clean up is
    // ignored.
    ~TempFolder() {
        std::error_code ignored;
        // Read-only files and folders that tests make must not stop the clean-up.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_path, ignored)) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(m_path, ignored);
    }

    const std::filesystem::path& Path() const noexcept { return m_path; }
    // Wide converts through Platform::FromSystemPath for functions that take wide-string paths.
    std::wstring Wide() const { return Platform::FromSystemPath(m_path); }
    std::wstring Wide(const std::string& name) const { return Platform::FromSystemPath(m_path / name); }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// Sets an environment variable for its lifetime, then restores the old value or unsets it when
// there was none.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::string& value) : m_name(std::move(name)) {
        // m_old stays empty when the variable was unset, which tells unset apart from an empty
        // value.
        if (const char* old = std::getenv(m_name.c_str())) {
            m_old = old;
        }
        ::setenv(m_name.c_str(), value.c_str(), 1);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        if (m_old) {
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name.c_str());
        }
    }

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

inline void WriteTextFile(const std::filesystem::path& path, const std::string& content) {
    // Binary mode writes the bytes unchanged, and the temporary stream closes at the end of the
    // statement, so the file is complete before the caller reads it.
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadTextFile(const std::filesystem::path& path) {
    // When the file is missing, nothing is copied and the result is an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline void MakeReadOnly(const std::filesystem::path& path) {
    // Only the three write bits are removed; the read and execute bits stay as they were.
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
}

} // namespace Tavrin::TestSupport
