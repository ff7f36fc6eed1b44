// An SPC file open for reading under a shared lock, so that a reader sees a file before or after a
// writer's change, never in between. A file left by an interrupted change is rolled back first or, by a
// reader who may not write it, read as the roll-back would leave it. Records and areas are read at their
// offsets; nothing is allocated for more bytes than the file holds.
#pragma once

#include "platform/filelock.h"
#include "platform/rollbackjournal.h"
#include "records/spcrecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {

// What every reader of SPC files says of a file of size bytes that ends before count bytes from offset,
// what naming the part that lies there.
std::wstring CutShortMessage(std::wstring_view fileName, std::wstring_view what, std::uint64_t offset,
                             std::uint64_t count, std::uint64_t size);

class SpcFileReader {
public:
    // A file that cannot be opened raises user message 42005 naming fileName.
    explicit SpcFileReader(std::wstring fileName);
    SpcFileReader(const SpcFileReader&) = delete;
    SpcFileReader& operator=(const SpcFileReader&) = delete;

    std::uint64_t Size() const noexcept { return m_size; }

    // The record at offset, zero-filled where the file ends early.
    template <typename Record> Record ReadRecordOrZeros(std::uint64_t offset) const {
        std::array<std::byte, Record::c_size> bytes{};
        ReadAt(offset, bytes);
        return DecodeRecord<Record>(bytes);
    }

    // The record at offset; a file that ends before the record does raises CTavrinException naming what.
    template <typename Record> Record ReadRecord(std::uint64_t offset, std::wstring_view what) const {
        RequireBytes(offset, Record::c_size, what);
        return ReadRecordOrZeros<Record>(offset);
    }

    // count bytes from offset; refused, before anything is allocated, when the file does not hold them.
    std::vector<std::byte> ReadBytes(std::uint64_t offset, std::uint64_t count, std::wstring_view what) const;
    // Fills buffer from offset; a file that ends before the buffer is full raises the same failure.
    void ReadInto(std::uint64_t offset, std::span<std::byte> buffer, std::wstring_view what) const;
    // Up to count bytes from offset: fewer where the file ends first, none from beyond its end.
    std::vector<std::byte> ReadBytesUpToEnd(std::uint64_t offset, std::uint64_t count) const;
    // Raises CTavrinException naming what, when the file does not hold count bytes from offset.
    void RequireBytes(std::uint64_t offset, std::uint64_t count, std::wstring_view what) const;
    // The read-ahead window starts again from the next read, wherever it lies: for a caller that goes back
    // to read in order again, as from a directory to the sub-files in front of it. Otherwise the window
    // only moves forward.
    void ForgetWindow() const noexcept { m_windowLength = 0; }

private:
    // The start of the file, read at once: the headers and the log block of a small file lie in it, so
    // that a load reads such a file with one call.
    static constexpr std::size_t c_prefixSize = 32 * 1024;
    // Smaller reads beyond the start go through a window read ahead in this size, so that the thousands
    // of sub-files of a large file take few calls.
    static constexpr std::size_t c_windowSize = 1024 * 1024;

    SpcFileReader(std::wstring fileName,
                  std::pair<Platform::FileLock, std::optional<Platform::JournalContent>> opened);

    // Puts the saved bytes of the pending journal over buffer, read from offset.
    void ApplyPending(std::uint64_t offset, std::span<std::byte> buffer) const;
    // Fills buffer from offset as far as the file goes; returns the number of bytes read.
    std::size_t ReadAt(std::uint64_t offset, std::span<std::byte> buffer) const;
    // Reads the window from offset on; it holds fewer bytes where the file ends first.
    void FillWindow(std::uint64_t offset) const;
    [[noreturn]] void RaiseCutShort(std::uint64_t offset, std::uint64_t count, std::wstring_view what) const;

    std::wstring m_fileName;
    Platform::FileLock m_lock;
    std::optional<Platform::JournalContent> m_pending;
    std::uint64_t m_size = 0;
    std::array<std::byte, c_prefixSize> m_prefix;
    std::size_t m_prefixLength = 0;
    // Filled by const reads: a cache of the file's bytes, which the reader does not change.
    mutable std::vector<std::byte> m_window;
    mutable std::uint64_t m_windowOffset = 0;
    mutable std::size_t m_windowLength = 0;
};

} // namespace Tavrin::Kyt::QuilletSpc
