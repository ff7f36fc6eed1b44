#include "platform/restorablewrites.h"

#include "diagnostics/tavrinexception.h"
#include "platform/rollbackjournal.h"
#include "platform/systemerror.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <functional>
#include <iterator>
#include <sys/uio.h>
#include <system_error>
#include <unistd.h>

namespace Tavrin::Platform {

namespace {

iovec VectorOf(std::span<const std::byte> bytes) noexcept {
    // pwritev only reads through the vector.
    return {const_cast<std::byte*>(bytes.data()), bytes.size()};
}

// Writes the vectors' bytes from offset on, consuming the vectors; 0, or the errno of the failure, when a
// part of the bytes may have been written.
int WriteExactly(const FileDescriptor& file, std::uint64_t offset, std::span<iovec> rest) noexcept {
    while (!rest.empty() && rest.front().iov_len == 0) {
        rest = rest.subspan(1);
    }
    while (!rest.empty()) {
        const int used = static_cast<int>(std::min<std::size_t>(rest.size(), IOV_MAX));
        const ssize_t count = ::pwritev(file.Get(), rest.data(), used, static_cast<off_t>(offset));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return count < 0 ? errno : EIO;
        }
        offset += static_cast<std::uint64_t>(count);
        auto done = static_cast<std::size_t>(count);
        while (!rest.empty() && done >= rest.front().iov_len) {
            done -= rest.front().iov_len;
            rest = rest.subspan(1);
        }
        if (done > 0) {
            rest.front().iov_base = static_cast<std::byte*>(rest.front().iov_base) + done;
            rest.front().iov_len -= done;
        }
    }
    return 0;
}

// 0, or the errno of the first step that failed.
int Restore(const FileDescriptor& file, std::uint64_t size, std::span<const JournalRegion> saved) noexcept {
    if (::ftruncate(file.Get(), static_cast<off_t>(size)) != 0) {
        return errno;
    }
    for (const JournalRegion& region : saved) {
        iovec present = VectorOf(region.bytes);
        if (const int error = WriteExactly(file, region.offset, std::span(&present, 1)); error != 0) {
            return error;
        }
    }
    return ::fdatasync(file.Get()) != 0 ? errno : 0;
}

// Journals saved, the bytes within size that change overwrites or cuts off, then runs change (0, or the
// errno of its failure) and flushes the file; on failure puts the saved bytes back and raises.
void ChangeRestorably(const FileLock& lock, std::uint64_t size, std::uint64_t newSize,
                      std::span<const JournalRegion> saved, const std::function<int()>& change) {
    const FileDescriptor& file = lock.File();
    const std::wstring& path = lock.Target().name;
    // On disk before the first byte of the file changes, so that a kill or a power cut from here on
    // leaves what the next access needs to put the file back.
    auto journal = RollbackJournal::Begin(lock, size, newSize, saved);
    int error = change();
    if (error == 0 && ::fdatasync(file.Get()) != 0) {
        error = errno;
    }
    if (error == 0) {
        if (journal) {
            journal->Finish();
        }
        return;
    }
    const int restoreError = Restore(file, size, saved);
    if (restoreError == 0) {
        if (journal) {
            journal->Finish();
        }
        RaiseErrno(error, path, TAVRIN_LOCATION());
    }
    // The journal stays: the next access to the file rolls it back.
    CTavrinException::FromCode(HResultFromErrno(error), ErrnoText(error, path) +
                                                            L"\nThe file could not be put back as it was: " +
                                                            ErrnoText(restoreError, path))
        .SetLocation(TAVRIN_LOCATION())
        .Throw();
}

} // namespace

std::uint64_t FileRegion::Size() const noexcept {
    std::uint64_t size = 0;
    for (const auto piece : bytes) {
        size += piece.size();
    }
    return size;
}

void WriteRegionsRestorably(const FileLock& lock, std::uint64_t size, std::span<const FileRegion> regions) {
    std::vector<std::vector<iovec>> vectors;
    std::vector<JournalRegion> overwritten;
    std::uint64_t newSize = size;
    for (const FileRegion& region : regions) {
        const std::uint64_t within = region.offset < size ? std::min(region.Size(), size - region.offset) : 0;
        CheckCondition(region.present.size() == within);
        std::vector<iovec>& pieces = vectors.emplace_back();
        std::transform(region.bytes.begin(), region.bytes.end(), std::back_inserter(pieces), VectorOf);
        overwritten.push_back({region.offset, region.present});
        newSize = std::max(newSize, region.offset + region.Size());
    }
    ChangeRestorably(lock, size, newSize, overwritten, [&] {
        int error = 0;
        for (std::size_t i = 0; i < regions.size() && error == 0; ++i) {
            error = WriteExactly(lock.File(), regions[i].offset, vectors[i]);
        }
        return error;
    });
}

void RewriteRestorably(const FileLock& lock, std::string_view content) {
    const FileDescriptor& file = lock.File();
    const std::string present = ReadAll(file);
    const JournalRegion saved[] = {{0, std::as_bytes(std::span(present.data(), present.size()))}};
    ChangeRestorably(lock, present.size(), content.size(), saved, [&] {
        iovec whole = VectorOf(std::as_bytes(std::span(content.data(), content.size())));
        if (const int error = WriteExactly(file, 0, std::span(&whole, 1)); error != 0) {
            return error;
        }
        return ::ftruncate(file.Get(), static_cast<off_t>(content.size())) != 0 ? errno : 0;
    });
}

} // namespace Tavrin::Platform
