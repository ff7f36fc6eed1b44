// Little-endian storage of fixed-width values at byte offsets, independent of the host's byte order.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace Tavrin::Kyt::QuilletSpc {

namespace Detail {

// Maps a byte width to the unsigned integer of that width, so a value's bits can be shifted as an
// integer; other widths have no definition and do not compile.
template <std::size_t Size> struct UnsignedOfSize;
template <> struct UnsignedOfSize<1> { using Type = std::uint8_t; };
template <> struct UnsignedOfSize<2> { using Type = std::uint16_t; };
template <> struct UnsignedOfSize<4> { using Type = std::uint32_t; };
template <> struct UnsignedOfSize<8> { using Type = std::uint64_t; };

} // namespace Detail

// Integers, floating-point values and single-byte characters.
template <typename T>
concept LittleEndianScalar = std::is_arithmetic_v<T> && !std::is_same_v<T, bool> &&
                             (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);

template <LittleEndianScalar T>
void StoreLittleEndian(std::span<std::byte> bytes, std::size_t offset, T value) noexcept {
    using Bits = typename Detail::UnsignedOfSize<sizeof(T)>::Type;
    // The bits are stored, not the value, so floats keep their exact pattern; bytes go out lowest
    // first, so uint16 0x1234 at offset 0 becomes 0x34, 0x12. The span must hold offset +
    // sizeof(T) bytes.
    auto bits = std::bit_cast<Bits>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        bytes[offset + i] = static_cast<std::byte>(bits & 0xFFU);
        bits = static_cast<Bits>(bits >> 8U);
    }
}

template <LittleEndianScalar T>
T LoadLittleEndian(std::span<const std::byte> bytes, std::size_t offset) noexcept {
    using Bits = typename Detail::UnsignedOfSize<sizeof(T)>::Type;
    Bits bits = 0;
    // Reads from the highest byte down, shifting each one in below the ones before, so bytes 0x34,
    // 0x12 give 0x1234 again.
    for (std::size_t i = sizeof(T); i-- > 0;) {
        bits = static_cast<Bits>((bits << 8U) | std::to_integer<Bits>(bytes[offset + i]));
    }
    return std::bit_cast<T>(bits);
}

} // namespace Tavrin::Kyt::QuilletSpc
