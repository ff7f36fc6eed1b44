/*
 * Reads and writes the primitive values of the spectrum stream, turning stream failures into
 * CTavrinException: a short read means the stream ends early, and a failed write has its own
 * message. CheckCount guards counts read from the stream against the bytes left when the input can
 * seek, so that a damaged count is refused before anything is allocated for it. Booleans take one
 * byte, a FILETIME two 32-bit words with the low one first, and strings go as UTF-16 arrays
 * through WriteArray and ReadArray.
 */
#include "binarystream.h"

#include "diagnostics/tavrinexception.h"
#include "platform/unicode.h"

#include <ios>
#include <optional>

namespace Tavrin::Kyt::Common::BinaryStream {

namespace {

// The bytes between the read position and the end, for input that can seek.
std::optional<std::uint64_t> RemainingBytes(std::istream& in) {
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr || !in) {
        return std::nullopt;
    }
    // Seeking by zero from the current position reports it without moving; a buffer that cannot
    // seek gives -1, and nullopt leaves counts unchecked.
    const std::streampos here = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
    if (here == std::streampos(-1)) {
        return std::nullopt;
    }
    const std::streampos end = buffer->pubseekoff(0, std::ios::end, std::ios::in);
    // The position is restored before the end is judged, so reading resumes where it was even when
    // the end is unusable.
    buffer->pubseekpos(here, std::ios::in);
    if (end == std::streampos(-1) || end < here) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(end - here);
}

[[noreturn]] void ThrowEndsEarly() {
    CTavrinException(L"The spectrum stream ends early.").Throw();
}

[[noreturn]] void ThrowWriteFailed() {
    CTavrinException(L"The spectrum stream could not be written.").Throw();
}

} // namespace

void WriteBytes(std::ostream& out, std::span<const std::byte> bytes) {
    // A stream with exceptions enabled throws ios_base::failure, and one without sets its state,
    // checked below; both end in the same exception.
    try {
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    } catch (const std::ios_base::failure&) {
        ThrowWriteFailed();
    }
    if (!out) {
        ThrowWriteFailed();
    }
}

void ReadBytes(std::istream& in, std::span<std::byte> bytes) {
    const auto size = static_cast<std::streamsize>(bytes.size());
    try {
        in.read(reinterpret_cast<char*>(bytes.data()), size);
    } catch (const std::ios_base::failure&) {
        ThrowEndsEarly();
    }
    // Reaching the end early leaves gcount below size, even on a stream whose exceptions are off.
    if (in.gcount() != size) {
        ThrowEndsEarly();
    }
}

bool CheckCount(std::istream& in, std::int32_t count, std::size_t elementSize) {
    // A negative count is refused even when the input cannot seek.
    if (count < 0) {
        CTavrinException(L"The spectrum stream holds the invalid count %1.").WithArgs(count).Throw();
    }
    const auto remaining = RemainingBytes(in);
    if (!remaining) {
        // false tells the caller that the count could not be checked.
        return false;
    }
    // Example: a count of 1000 with 8-byte elements needs 8000 bytes; with only 100 left it
    // raises.
    if (static_cast<std::uint64_t>(count) * elementSize > *remaining) {
        CTavrinException(
            L"The spectrum stream holds the count %1, more than its remaining %2 bytes can hold.")
            .WithArgs(count, *remaining)
            .Throw();
    }
    return true;
}

void WriteBool(std::ostream& out, bool value) {
    const std::byte byte{static_cast<unsigned char>(value ? 1 : 0)};
    WriteBytes(out, std::span(&byte, 1));
}

bool ReadBool(std::istream& in) {
    std::byte byte{};
    ReadBytes(in, std::span(&byte, 1));
    // Any nonzero byte reads as true, while WriteBool writes only 0 or 1.
    return byte != std::byte{0};
}

void WriteFileTime(std::ostream& out, Platform::FILETIME value) {
    // Low word first, the order ReadFileTime reads them back in.
    Write(out, value.dwLowDateTime);
    Write(out, value.dwHighDateTime);
}

Platform::FILETIME ReadFileTime(std::istream& in) {
    Platform::FILETIME value;
    value.dwLowDateTime = Read<std::uint32_t>(in);
    value.dwHighDateTime = Read<std::uint32_t>(in);
    return value;
}

void WriteString(std::ostream& out, std::wstring_view text) {
    // Converted to UTF-16 so that the bytes written do not depend on the width of wchar_t.
    const std::u16string units = Platform::ToUtf16(text);
    WriteArray(out, std::span<const char16_t>(units));
}

std::wstring ReadString(std::istream& in) {
    return Platform::FromUtf16(ReadArray<std::u16string>(in));
}

} // namespace Tavrin::Kyt::Common::BinaryStream
