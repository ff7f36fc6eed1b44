// The elements of the binary spectrum stream: little-endian 32-bit integers, doubles, one-byte bools,
// file times, and counted arrays and UTF-16 strings, with no padding anywhere.
#pragma once

#include "platform/filetime.h"

#include <gsl/narrow>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <limits>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace Tavrin::Kyt::Common::BinaryStream {

// Elements are moved as they lie in memory.
static_assert(std::endian::native == std::endian::little, "the binary spectrum stream is little-endian");
static_assert(sizeof(double) == 8 && std::numeric_limits<double>::is_iec559, "doubles are IEEE 754 binary64");

// The fixed-size elements: any bit pattern read into one of them is a valid value.
template <typename T>
concept Element = std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint32_t> ||
    std::is_same_v<T, double> || std::is_same_v<T, char16_t> ||
    (std::is_enum_v<T>&& std::is_same_v<std::underlying_type_t<T>, std::int32_t>);

// Raises CTavrinException when the stream fails.
void WriteBytes(std::ostream& out, std::span<const std::byte> bytes);
// Raises CTavrinException when the input ends before the bytes are filled.
void ReadBytes(std::istream& in, std::span<std::byte> bytes);
// Refuses a negative count, and a count of elements of that size that the input is known not to hold.
// True when the input is known to hold them; false when the input cannot tell how long it is.
bool CheckCount(std::istream& in, std::int32_t count, std::size_t elementSize);

template <Element T> void Write(std::ostream& out, T value) {
    WriteBytes(out, std::as_bytes(std::span(&value, 1)));
}

template <Element T> T Read(std::istream& in) {
    T value{};
    ReadBytes(in, std::as_writable_bytes(std::span(&value, 1)));
    return value;
}

// The element count as a 32-bit integer, then the elements.
template <Element T> void WriteArray(std::ostream& out, std::span<const T> values) {
    Write(out, gsl::narrow<std::int32_t>(values.size()));
    WriteBytes(out, std::as_bytes(values));
}

// A vector or string of the counted elements. On input that cannot tell its length, the buffer grows
// only as the bytes arrive, so that a false count costs no more memory than the input holds.
template <typename Container>
requires Element<typename Container::value_type> Container ReadArray(std::istream& in) {
    using T = typename Container::value_type;
    constexpr std::size_t c_chunk = 65536 / sizeof(T);
    const auto count = Read<std::int32_t>(in);
    Container values;
    if (CheckCount(in, count, sizeof(T))) {
        values.resize(static_cast<std::size_t>(count));
        ReadBytes(in, std::as_writable_bytes(std::span(values)));
        return values;
    }
    while (values.size() < static_cast<std::size_t>(count)) {
        const std::size_t start = values.size();
        values.resize(start + std::min(c_chunk, static_cast<std::size_t>(count) - start));
        ReadBytes(in, std::as_writable_bytes(std::span(values).subspan(start)));
    }
    return values;
}

void WriteBool(std::ostream& out, bool value);
// Any byte other than 0 reads as true.
bool ReadBool(std::istream& in);

// The low 32 bits first, then the high 32 bits.
void WriteFileTime(std::ostream& out, Platform::FILETIME value);
Platform::FILETIME ReadFileTime(std::istream& in);

// The count of UTF-16 code units, then the code units; characters outside the Basic Multilingual Plane
// are surrogate pairs.
void WriteString(std::ostream& out, std::wstring_view text);
std::wstring ReadString(std::istream& in);

} // namespace Tavrin::Kyt::Common::BinaryStream
