#include "platform/temporaryfile.h"

#include "diagnostics/tavrinexception.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Tavrin::Platform {

std::optional<TemporaryFile> TemporaryFile::Create(const std::wstring& folder, std::string_view prefix,
                                                   std::error_code& error) {
    // As mkstemp makes one, but with the permissions that the process gives new files, since the file
    // may become a new target.
    static constexpr std::string_view c_letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, c_letters.size() - 1);
    const std::filesystem::path systemFolder = ToSystemPath(folder);
    error = std::make_error_code(std::errc::file_exists);
    for (int attempt = 0; attempt < 100 && error == std::errc::file_exists; ++attempt) {
        std::string name(prefix);
        for (int i = 0; i < 6; ++i) {
            name += c_letters[pick(random)];
        }
        auto path = systemFolder / name;
        FileDescriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (file.IsOpen()) {
            error.clear();
            return TemporaryFile(std::move(file), std::move(path));
        }
        error = LastError();
    }
    return std::nullopt;
}

TemporaryFile::TemporaryFile(FileDescriptor file, std::filesystem::path systemPath)
    : m_file(std::move(file)), m_systemPath(std::move(systemPath)), m_path(FromSystemPath(m_systemPath)) {}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : m_file(std::move(other.m_file)), m_systemPath(std::move(other.m_systemPath)),
      m_path(std::move(other.m_path)) {
    other.m_systemPath.clear();
}

TemporaryFile::~TemporaryFile() {
    if (!m_systemPath.empty()) {
        ::unlink(m_systemPath.c_str());
    }
}

void TemporaryFile::Replace(const std::wstring& target) {
    Replace(target, Flush::ToDisk);
}

void TemporaryFile::Replace(const std::wstring& target, Flush flush) {
    const std::filesystem::path systemTarget = ToSystemPath(target);
    struct stat existing {};
    if (::stat(systemTarget.c_str(), &existing) == 0 &&
        ::fchmod(m_file.Get(), existing.st_mode & 07777) != 0) {
        RaiseFileError(LastError(), target, TAVRIN_LOCATION());
    }
    if ((flush == Flush::ToDisk && ::fsync(m_file.Get()) != 0) || m_file.Close() != 0) {
        RaiseFileError(LastError(), target, TAVRIN_LOCATION());
    }
    if (::rename(m_systemPath.c_str(), systemTarget.c_str()) != 0) {
        RaiseFileError(LastError(), target, TAVRIN_LOCATION());
    }
    m_systemPath.clear();
    if (flush == Flush::Deferred) {
        return;
    }
    // The rename is durable only once the folder that holds both names is on disk; but every process sees
    // the new file from the rename on, so a failure to flush the folder is not a failure of the replacement
    // (a caller that took it for one would do the work again).
    const std::filesystem::path folder =
        systemTarget.has_parent_path() ? systemTarget.parent_path() : std::filesystem::path(".");
    const FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.IsOpen()) {
        ::fsync(directory.Get());
    }
}

} // namespace Tavrin::Platform
