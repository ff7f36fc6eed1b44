#include "append/appendtarget.h"

#include "diagnostics/tavrinexception.h"
#include "usermessages.h"

#include <gsl/narrow>

#include <algorithm>
#include <bit>
#include <cstring>
#include <system_error>

namespace Tavrin::Kyt::QuilletSpc {

namespace {

// The main header and, in most files, the first sub-file header behind the common X array.
constexpr std::size_t c_startSize = 8192;

std::uint64_t SizeOf(const Platform::FileLock& lock, const std::wstring& fileName) {
    if (!lock.Status().regular) {
        RaiseUserMessage(UserMessage::CannotOpenForOutput, fileName);
    }
    return lock.Status().size;
}

} // namespace

AppendTarget::AppendTarget(const Platform::FileLock& lock)
    : m_file(lock.File()), m_fileName(lock.Target().name), m_size(SizeOf(lock, lock.Target().name)),
      m_start(ReadWindow(0, gsl::narrow<std::size_t>(std::min<std::uint64_t>(m_size, c_startSize)))) {}

std::span<const std::byte> AppendTarget::ReadToEnd(std::uint64_t offset) {
    CheckCondition(offset <= m_size);
    // A small file is in the start window whole.
    if (m_start.size == m_size) {
        return m_start.Span().subspan(gsl::narrow<std::size_t>(offset));
    }
    m_end = ReadWindow(offset, gsl::narrow<std::size_t>(m_size - offset));
    return m_end.Span();
}

std::vector<std::byte> AppendTarget::ReadBytes(std::uint64_t offset, std::uint64_t count) const {
    CheckCondition(offset <= m_size && count <= m_size - offset);
    std::vector<std::byte> bytes(gsl::narrow<std::size_t>(count));
    ReadAvailable(offset, bytes);
    return bytes;
}

AppendTarget::Window AppendTarget::ReadWindow(std::uint64_t offset, std::size_t size) const {
    // Room for a power of two: a file that grows a little with each append then reuses the memory of
    // the last append instead of having new pages mapped.
    Window window{offset, size, std::make_unique_for_overwrite<std::byte[]>(std::bit_ceil(size))};
    ReadFromFile(offset, {window.bytes.get(), size});
    return window;
}

void AppendTarget::ReadAvailable(std::uint64_t offset, std::span<std::byte> bytes) const {
    if (offset >= m_size || bytes.empty()) {
        return;
    }
    bytes = bytes.first(gsl::narrow<std::size_t>(std::min<std::uint64_t>(bytes.size(), m_size - offset)));
    for (const Window* window : {&m_start, &m_end}) {
        if (offset >= window->offset && offset - window->offset + bytes.size() <= window->size) {
            std::memcpy(bytes.data(), window->bytes.get() + (offset - window->offset), bytes.size());
            return;
        }
    }
    ReadFromFile(offset, bytes);
}

void AppendTarget::ReadFromFile(std::uint64_t offset, std::span<std::byte> bytes) const {
    const Platform::ReadResult read = Platform::ReadFullyAt(m_file, offset, bytes);
    if (read.error) {
        Platform::RaiseFileError(read.error, m_fileName, TAVRIN_LOCATION());
    }
    if (read.count < bytes.size()) {
        // The lock keeps other writers out; a file that ends early here was cut by someone else.
        Platform::RaiseFileError(std::make_error_code(std::errc::io_error), m_fileName, TAVRIN_LOCATION());
    }
}

} // namespace Tavrin::Kyt::QuilletSpc
