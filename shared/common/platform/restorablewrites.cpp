#include "platform/restorablewrites.h"

#include "diagnostics/tavrinexception.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace Tavrin::Platform {

namespace {

// 0, or the errno of the failure.
int ReadExactly(const FileDescriptor& file, std::uint64_t offset, std::span<std::byte> bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t count = ::pread(file.Get(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return count < 0 ? errno : EIO;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(count));
        offset += static_cast<std::uint64_t>(count);
    }
    return 0;
}

// 0, or the errno of the failure; a part of the bytes may have been written.
int WriteExactly(const FileDescriptor& file, std::uint64_t offset,
                 std::span<const std::byte> bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t count = ::pwrite(file.Get(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return count < 0 ? errno : EIO;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(count));
        offset += static_cast<std::uint64_t>(count);
    }
    return 0;
}

struct SavedBytes {
    std::uint64_t offset = 0;
    std::vector<std::byte> bytes;
};

// 0, or the errno of the first step that failed.
int Restore(const FileDescriptor& file, std::uint64_t size, std::span<const SavedBytes> saved) noexcept {
    if (::ftruncate(file.Get(), static_cast<off_t>(size)) != 0) {
        return errno;
    }
    for (const SavedBytes& part : saved) {
        if (const int error = WriteExactly(file, part.offset, part.bytes); error != 0) {
            return error;
        }
    }
    return 0;
}

[[noreturn]] void RaiseErrno(int number, const std::wstring& path, const std::wstring& location) {
    RaiseFileError(std::error_code(number, std::system_category()), path, location);
}

} // namespace

void WriteRegionsRestorably(const FileDescriptor& file, const std::wstring& path,
                            std::span<const FileRegion> regions) {
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        RaiseErrno(errno, path, TAVRIN_LOCATION());
    }
    const auto size = static_cast<std::uint64_t>(status.st_size);

    std::vector<SavedBytes> saved;
    saved.reserve(regions.size());
    for (const FileRegion& region : regions) {
        if (region.offset >= size || region.bytes.empty()) {
            continue;
        }
        SavedBytes part{region.offset, std::vector<std::byte>(std::min<std::uint64_t>(region.bytes.size(),
                                                                                      size - region.offset))};
        if (const int error = ReadExactly(file, part.offset, part.bytes); error != 0) {
            RaiseErrno(error, path, TAVRIN_LOCATION());
        }
        saved.push_back(std::move(part));
    }

    for (const FileRegion& region : regions) {
        const int error = WriteExactly(file, region.offset, region.bytes);
        if (error == 0) {
            continue;
        }
        const int restoreError = Restore(file, size, saved);
        if (restoreError == 0) {
            RaiseErrno(error, path, TAVRIN_LOCATION());
        }
        const HRESULT hr = HResultFromWin32(static_cast<std::uint32_t>(error));
        CTavrinException(hr,
                         FileErrorText(hr, path) + L"\nThe file could not be put back as it was: " +
                             FileErrorText(HResultFromWin32(static_cast<std::uint32_t>(restoreError)), path))
            .SetLocation(TAVRIN_LOCATION())
            .Throw();
    }
}

} // namespace Tavrin::Platform
