// A new file beside a target that either takes the target's place whole, by an atomic rename, or is
// removed: a reader of the target sees the old file or the new one, never a part.
#pragma once

#include "platform/files.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace Tavrin::Platform {

class TemporaryFile {
public:
    // Creates an empty file with a unique name, prefix followed by six characters, in folder, open for
    // reading and writing, with the permissions the process gives new files. Nullopt with error set when
    // no file can be made there.
    static std::optional<TemporaryFile> Create(const std::wstring& folder, std::string_view prefix,
                                               std::error_code& error);

    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    // Removes the file unless it has taken its target's place.
    ~TemporaryFile();

    const std::wstring& Path() const noexcept { return m_path; }
    const FileDescriptor& File() const noexcept { return m_file; }

    // Gives the file the permission bits of target, flushes it to disk, renames it over target and
    // flushes the folder. A failure before the rename raises CTavrinException naming target and leaves
    // target as it was; the file is removed with its owner. After the rename the file's name is gone, and a
    // failure to flush the folder is not raised: the replacement has taken place for every process.
    void Replace(const std::wstring& target);
    // The same; with Flush::Deferred neither the file nor the folder is flushed, so that after a power cut
    // target may hold its old content, the new one or none.
    void Replace(const std::wstring& target, Flush flush);

private:
    TemporaryFile(FileDescriptor file, std::filesystem::path systemPath);

    FileDescriptor m_file;
    std::filesystem::path m_systemPath;
    std::wstring m_path;
};

} // namespace Tavrin::Platform
