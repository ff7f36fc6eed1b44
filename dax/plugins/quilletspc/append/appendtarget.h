// An SPC file open for an append under its exclusive lock, with the size that the lock found. Its start
// and, once asked for, its end are read in one piece each (a file that fits in the start is read once), so
// that an append reads the file in few calls; what lies between is read where it is needed.
#pragma once

#include "platform/filelock.h"
#include "platform/files.h"
#include "records/spcrecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {

class AppendTarget {
public:
    // A file that is not a regular file raises user message 42004.
    explicit AppendTarget(const Platform::FileLock& lock);

    std::uint64_t Size() const noexcept { return m_size; }

    // Reads the bytes from offset to the end of the file; records among them are then taken from memory.
    // The checks must have shown that offset lies within the file.
    std::span<const std::byte> ReadToEnd(std::uint64_t offset);

    // count bytes that the checks have shown to lie within the file.
    std::vector<std::byte> ReadBytes(std::uint64_t offset, std::uint64_t count) const;

    // A record, zero-filled where the file ends before it.
    template <typename Record> Record ReadRecordOrZeros(std::uint64_t offset) const {
        std::array<std::byte, Record::c_size> bytes{};
        ReadAvailable(offset, bytes);
        return DecodeRecord<Record>(bytes);
    }

private:
    struct Window {
        std::uint64_t offset = 0;
        std::size_t size = 0;
        std::unique_ptr<std::byte[]> bytes;

        std::span<const std::byte> Span() const noexcept { return {bytes.get(), size}; }
    };

    Window ReadWindow(std::uint64_t offset, std::size_t size) const;
    // Fills bytes from offset as far as the file goes.
    void ReadAvailable(std::uint64_t offset, std::span<std::byte> bytes) const;
    void ReadFromFile(std::uint64_t offset, std::span<std::byte> bytes) const;

    const Platform::FileDescriptor& m_file;
    const std::wstring& m_fileName;
    std::uint64_t m_size;
    Window m_start;
    Window m_end;
};

} // namespace Tavrin::Kyt::QuilletSpc
