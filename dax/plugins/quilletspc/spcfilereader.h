// An SPC file read under a lock: a shared one that the reader takes, so that it sees a file before or after
// a writer's change, never in between, or the exclusive one of a writer that reads the file it changes. A
// file left by an interrupted change is rolled back first or, by a reader who may not write it, read as the
// roll-back would leave it. Records and areas are read at their offsets; nothing is allocated for more bytes
// than the file holds.
#pragma once

#include "platform/filelock.h"
#include "platform/rollbackjournal.h"
#include "records/spcrecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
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
    // Opens fileName under a shared lock; a file that cannot be opened raises user message 42005 naming it.
    explicit SpcFileReader(std::wstring fileName);
    // Reads the regular file under lock, which the caller took and has rolled back where it had to: the
    // exclusive lock of a writer, kept here for its writes.
    explicit SpcFileReader(Platform::FileLock lock);
    SpcFileReader(const SpcFileReader&) = delete;
    SpcFileReader& operator=(const SpcFileReader&) = delete;

    const Platform::FileLock& Lock() const noexcept { return m_lock; }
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
    // count bytes from offset, refused as ReadBytes refuses them: in place where they lie in the reader's
    // memory (the file's start or the read-ahead window), else read into buffer, which grows to hold them.
    // Valid until the next read.
    std::span<const std::byte> View(std::uint64_t offset, std::size_t count, std::vector<std::byte>& buffer,
                                    std::wstring_view what) const;
    // Up to count bytes from offset: fewer where the file ends first, none from beyond its end.
    std::vector<std::byte> ReadBytesUpToEnd(std::uint64_t offset, std::uint64_t count) const;
    // Raises CTavrinException naming what, when the file does not hold count bytes from offset.
    void RequireBytes(std::uint64_t offset, std::uint64_t count, std::wstring_view what) const;
    // The bytes from offset to the end of the file, which must lie within it, read in one piece: a writer's
    // tail, to carry behind its new data. They stay valid, and records among them are read from memory,
    // until ForgetWindow or the reader's end; a file that ends before raises as ReadBytes does.
    std::span<const std::byte> ReadToEnd(std::uint64_t offset, std::wstring_view what) const;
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

    explicit SpcFileReader(std::pair<Platform::FileLock, std::optional<Platform::JournalContent>> opened);

    const std::wstring& FileName() const noexcept { return m_lock.Target().name; }
    // Puts the saved bytes of the pending journal over buffer, read from offset.
    void ApplyPending(std::uint64_t offset, std::span<std::byte> buffer) const;
    // count bytes from offset where they lie in the reader's memory: the start, or the window, moved forward
    // to them where it may be; nullopt for bytes that are read from the file.
    std::optional<std::span<const std::byte>> InMemory(std::uint64_t offset, std::size_t count) const;
    // Fills buffer from offset, past the reader's memory, as far as the file goes; returns the bytes read.
    std::size_t ReadFromFile(std::uint64_t offset, std::span<std::byte> buffer) const;
    // Fills buffer from offset as far as the file goes; returns the number of bytes read.
    std::size_t ReadAt(std::uint64_t offset, std::span<std::byte> buffer) const;
    // Reads size bytes from offset into the window; it holds fewer where the file ends first.
    void FillWindow(std::uint64_t offset, std::size_t size) const;
    [[noreturn]] void RaiseCutShort(std::uint64_t offset, std::uint64_t count, std::wstring_view what) const;

    Platform::FileLock m_lock;
    std::optional<Platform::JournalContent> m_pending;
    std::uint64_t m_size = 0;
    std::array<std::byte, c_prefixSize> m_prefix;
    std::size_t m_prefixLength = 0;
    // Filled by const reads: a cache of the file's bytes, which the reader does not change. Not cleared
    // when made, and kept in a power of two: a writer's reader, made again for each change of a file that
    // grows a little, then reuses the memory of the last one instead of having new pages mapped.
    mutable std::unique_ptr<std::byte[]> m_window;
    mutable std::size_t m_windowCapacity = 0;
    mutable std::uint64_t m_windowOffset = 0;
    mutable std::size_t m_windowLength = 0;
};

} // namespace Tavrin::Kyt::QuilletSpc
