#include "platform/filereplace.h"

#include "diagnostics/tavrinexception.h"
#include "platform/files.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavrin::Platform {

namespace {

[[noreturn]] void RaiseForPath(int number, const std::wstring& path, const std::wstring& location) {
    RaiseFileError(std::error_code(number, std::system_category()), path, location);
}

// A temporary file of its own in folder, made as mkstemp makes one but with the permissions that the
// process gives new files.
std::pair<FileDescriptor, std::filesystem::path> CreateTemporary(const std::filesystem::path& folder,
                                                                 const std::wstring& target) {
    static constexpr std::string_view c_letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, c_letters.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "TMP";
        for (int i = 0; i < 6; ++i) {
            name += c_letters[pick(random)];
        }
        auto path = folder / name;
        FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (file.IsOpen()) {
            return {std::move(file), std::move(path)};
        }
        if (errno != EEXIST) {
            RaiseForPath(errno, target, TAVRIN_LOCATION());
        }
    }
    RaiseForPath(EEXIST, target, TAVRIN_LOCATION());
}

void WriteAll(const FileDescriptor& file, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(file.Get(), content.data(), content.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            throw std::system_error(errno, std::system_category());
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
}

void SyncFolder(const std::filesystem::path& folder) {
    const FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.IsOpen() || ::fsync(directory.Get()) != 0) {
        throw std::system_error(errno, std::system_category());
    }
}

} // namespace

void ReplaceFileContent(const std::wstring& path, std::string_view content) {
    const auto target = ToSystemPath(path);
    const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    auto [file, temporary] = CreateTemporary(folder, path);
    try {
        struct stat existing {};
        if (::stat(target.c_str(), &existing) == 0 && ::fchmod(file.Get(), existing.st_mode & 07777) != 0) {
            throw std::system_error(errno, std::system_category());
        }
        WriteAll(file, content);
        if (::fsync(file.Get()) != 0) {
            throw std::system_error(errno, std::system_category());
        }
        if (file.Close() != 0) {
            throw std::system_error(errno, std::system_category());
        }
    } catch (const std::system_error& error) {
        ::unlink(temporary.c_str());
        RaiseForPath(error.code().value(), path, TAVRIN_LOCATION());
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int number = errno;
        ::unlink(temporary.c_str());
        RaiseForPath(number, path, TAVRIN_LOCATION());
    }
    try {
        SyncFolder(folder);
    } catch (const std::system_error& error) {
        RaiseForPath(error.code().value(), path, TAVRIN_LOCATION());
    }
}

} // namespace Tavrin::Platform
