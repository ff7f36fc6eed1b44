#include "spcfilereader.h"

#include "diagnostics/tavrinexception.h"
#include "platform/interruptedappend.h"
#include "platform/systemerror.h"
#include "text/tavrintext.h"
#include "usermessages.h"

#include <gsl/narrow>

#include <algorithm>
#include <bit>

namespace Tavrin::Kyt::QuilletSpc {

namespace {

Platform::FileLock OpenLocked(const Platform::FileTarget& target, Platform::FileAccess access,
                              Platform::LockKind kind, std::error_code& error) {
    auto lock =
        Platform::FileLock::Open(target, access, Platform::FileDisposition::OpenExisting, kind, error);
    // A folder, pipe or device opens but is no file to read.
    if (!lock.has_value() || !lock->Status().regular) {
        RaiseUserMessage(UserMessage::CannotOpenForReading, target.name, error);
    }
    return std::move(*lock);
}

// The file under a lock, and the journal of an interrupted change that the reader must apply to what it
// reads because it may not roll the file back itself.
std::pair<Platform::FileLock, std::optional<Platform::JournalContent>>
OpenForReading(const std::wstring& fileName) {
    std::error_code error;
    auto lock = OpenLocked(Platform::TargetOf(fileName), Platform::FileAccess::Read,
                           Platform::LockKind::Shared, error);
    // Looked for under the shared lock, so that no append can be under way.
    if (!Platform::ReadInterruptedAppend(lock)) {
        return {std::move(lock), std::nullopt};
    }
    const Platform::FileTarget target = lock.Target();
    { const Platform::FileLock released = std::move(lock); }
    auto writer = Platform::FileLock::Open(target, Platform::FileAccess::ReadWrite,
                                           Platform::FileDisposition::OpenExisting,
                                           Platform::LockKind::Exclusive, error);
    if (writer.has_value() && writer->Status().regular) {
        Platform::RollBackInterruptedAppend(*writer);
        return {std::move(*writer), std::nullopt};
    }
    // A reader that may not write the file reads it as the roll-back would leave it, and leaves it alone.
    lock = OpenLocked(target, Platform::FileAccess::Read, Platform::LockKind::Shared, error);
    auto pending = Platform::ReadInterruptedAppend(lock);
    return {std::move(lock), std::move(pending)};
}

// Reads from offset until buffer is full or the file ends; returns the number of bytes read. A failing read
// raises with the system's code.
std::size_t ReadFully(const Platform::FileLock& lock, std::uint64_t offset, std::span<std::byte> buffer) {
    const Platform::ReadResult read = Platform::ReadFullyAt(lock.File(), offset, buffer);
    if (read.error) {
        CTavrinException::FromCode(Platform::HResultFromErrno(read.error.value()),
                                   Text::FormatString(L"Reading %1 failed at offset %2.", lock.Target().name,
                                                      std::to_wstring(offset + read.count)))
            .Throw();
    }
    return read.count;
}

} // namespace

SpcFileReader::SpcFileReader(std::wstring fileName) : SpcFileReader(OpenForReading(fileName)) {}

SpcFileReader::SpcFileReader(Platform::FileLock lock)
    : SpcFileReader(std::pair(std::move(lock), std::nullopt)) {}

SpcFileReader::SpcFileReader(std::pair<Platform::FileLock, std::optional<Platform::JournalContent>> opened)
    : m_lock(std::move(opened.first)), m_pending(std::move(opened.second)),
      m_size(m_pending ? m_pending->oldSize : m_lock.Status().size) {
    const std::size_t wanted = gsl::narrow<std::size_t>(std::min<std::uint64_t>(m_size, m_prefix.size()));
    m_prefixLength = ReadFully(m_lock, 0, std::span(m_prefix).first(wanted));
    if (m_pending) {
        ApplyPending(0, std::span(m_prefix).first(wanted));
        m_prefixLength = wanted;
    }
    // Only a program that ignores the lock can have cut the file since; it ends where the read did.
    if (m_prefixLength < wanted) {
        m_size = m_prefixLength;
    }
}

void SpcFileReader::ApplyPending(std::uint64_t offset, std::span<std::byte> buffer) const {
    for (const auto& [at, bytes] : m_pending->regions) {
        const std::uint64_t from = std::max(at, offset);
        const std::uint64_t to = std::min(at + bytes.size(), offset + buffer.size());
        if (from < to) {
            std::copy_n(reinterpret_cast<const std::byte*>(bytes.data()) + (from - at), to - from,
                        buffer.begin() + gsl::narrow<std::ptrdiff_t>(from - offset));
        }
    }
}

std::optional<std::span<const std::byte>> SpcFileReader::InMemory(std::uint64_t offset,
                                                                  std::size_t count) const {
    if (offset + count <= m_prefixLength) {
        return std::span(m_prefix).subspan(gsl::narrow<std::size_t>(offset), count);
    }
    if (count >= c_windowSize) {
        return std::nullopt;
    }
    const auto inWindow = [&] {
        return offset >= m_windowOffset && offset + count <= m_windowOffset + m_windowLength;
    };
    // The window only moves forward: a read behind it goes to the file, so that parts placed in reverse by
    // a directory are read once each, not a window for each.
    if (!inWindow() && (m_windowLength == 0 || offset >= m_windowOffset)) {
        FillWindow(offset, c_windowSize);
    }
    // A window that ends short (a file cut by a program that ignores the lock) leaves the read to the file.
    if (!inWindow()) {
        return std::nullopt;
    }
    return std::span<const std::byte>(m_window.get() + (offset - m_windowOffset), count);
}

std::size_t SpcFileReader::ReadFromFile(std::uint64_t offset, std::span<std::byte> buffer) const {
    const std::size_t got = ReadFully(m_lock, offset, buffer);
    if (!m_pending) {
        return got;
    }
    // The journal's regions hold whatever of the old length the file lacks now.
    ApplyPending(offset, buffer);
    return buffer.size();
}

std::size_t SpcFileReader::ReadAt(std::uint64_t offset, std::span<std::byte> buffer) const {
    if (offset >= m_size) {
        return 0;
    }
    const std::size_t count =
        gsl::narrow<std::size_t>(std::min<std::uint64_t>(buffer.size(), m_size - offset));
    if (const auto bytes = InMemory(offset, count)) {
        std::copy(bytes->begin(), bytes->end(), buffer.begin());
        return count;
    }
    return ReadFromFile(offset, buffer.first(count));
}

void SpcFileReader::FillWindow(std::uint64_t offset, std::size_t size) const {
    const std::size_t wanted = gsl::narrow<std::size_t>(std::min<std::uint64_t>(size, m_size - offset));
    if (m_windowCapacity < wanted) {
        const std::size_t capacity = std::bit_ceil(wanted);
        m_window = std::make_unique_for_overwrite<std::byte[]>(capacity);
        m_windowCapacity = capacity;
    }
    m_windowOffset = offset;
    m_windowLength = 0;
    const auto window = std::span(m_window.get(), wanted);
    m_windowLength = ReadFully(m_lock, offset, window);
    if (m_pending) {
        // The journal's regions hold whatever of the old length the file lacks now.
        ApplyPending(offset, window);
        m_windowLength = wanted;
    }
}

void SpcFileReader::RequireBytes(std::uint64_t offset, std::uint64_t count, std::wstring_view what) const {
    if (offset > m_size || count > m_size - offset) {
        RaiseCutShort(offset, count, what);
    }
}

std::wstring CutShortMessage(std::wstring_view fileName, std::wstring_view what, std::uint64_t offset,
                             std::uint64_t count, std::uint64_t size) {
    return Text::FormatString(L"The SPC file %1 is cut short: %2 (%3 bytes at offset %4) ends beyond the end "
                              L"of the file (%5 bytes).",
                              std::wstring(fileName), std::wstring(what), std::to_wstring(count),
                              std::to_wstring(offset), std::to_wstring(size));
}

void SpcFileReader::RaiseCutShort(std::uint64_t offset, std::uint64_t count, std::wstring_view what) const {
    CTavrinException(CutShortMessage(FileName(), what, offset, count, m_size)).Throw();
}

std::vector<std::byte> SpcFileReader::ReadBytes(std::uint64_t offset, std::uint64_t count,
                                                std::wstring_view what) const {
    RequireBytes(offset, count, what);
    std::vector<std::byte> bytes(gsl::narrow<std::size_t>(count));
    if (ReadAt(offset, bytes) != bytes.size()) {
        RaiseCutShort(offset, count, what);
    }
    return bytes;
}

void SpcFileReader::ReadInto(std::uint64_t offset, std::span<std::byte> buffer,
                             std::wstring_view what) const {
    RequireBytes(offset, buffer.size(), what);
    if (ReadAt(offset, buffer) != buffer.size()) {
        RaiseCutShort(offset, buffer.size(), what);
    }
}

std::span<const std::byte> SpcFileReader::View(std::uint64_t offset, std::size_t count,
                                               std::vector<std::byte>& buffer, std::wstring_view what) const {
    RequireBytes(offset, count, what);
    if (const auto bytes = InMemory(offset, count)) {
        return *bytes;
    }
    if (buffer.size() < count) {
        buffer.resize(count);
    }
    const auto bytes = std::span(buffer).first(count);
    if (ReadFromFile(offset, bytes) != count) {
        RaiseCutShort(offset, count, what);
    }
    return bytes;
}

std::span<const std::byte> SpcFileReader::ReadToEnd(std::uint64_t offset, std::wstring_view what) const {
    CheckCondition(offset <= m_size);
    const std::size_t count = gsl::narrow<std::size_t>(m_size - offset);
    // A small file is in its start whole.
    if (m_size <= m_prefixLength) {
        return std::span(m_prefix).subspan(gsl::narrow<std::size_t>(offset), count);
    }
    FillWindow(offset, count);
    if (m_windowLength != count) {
        RaiseCutShort(offset, count, what);
    }
    return {m_window.get(), count};
}

std::vector<std::byte> SpcFileReader::ReadBytesUpToEnd(std::uint64_t offset, std::uint64_t count) const {
    const std::uint64_t available = offset < m_size ? std::min(count, m_size - offset) : 0;
    std::vector<std::byte> bytes(gsl::narrow<std::size_t>(available));
    bytes.resize(ReadAt(offset, bytes));
    return bytes;
}

} // namespace Tavrin::Kyt::QuilletSpc
