/*
 * Turns one message argument into text by its kind, reading integers at the width they were given.
 */
#include "text/formatarg.h"

#include "platform/codepage.h"
#include "text/tavrintext.h"

#include <cstdio>

namespace Tavrin::Text {

namespace {

std::uint64_t LowBytes(std::uint64_t bits, std::size_t size) {
    // Keeps the low size*8 bits, so size 4 masks with 0xFFFFFFFF. Size 8 or more returns the bits
    // whole, since a shift by 64 is undefined.
    return size >= 8 ? bits : bits & ((std::uint64_t{1} << (size * 8)) - 1);
}

} // namespace

FormatArg::FormatArg(const wchar_t* value) {
    // A non-null pointer that IsIntResource accepts is stored as a number the width of unsigned. A
    // null pointer becomes empty text.
    if (value != nullptr && IsIntResource(value)) {
        m_kind = Kind::Unsigned;
        m_bits = reinterpret_cast<std::uintptr_t>(value);
        m_size = sizeof(unsigned);
    } else {
        m_kind = Kind::String;
        m_string = value != nullptr ? value : L"";
    }
}

FormatArg::FormatArg(const char* value)
    : m_kind(Kind::String), m_string(value != nullptr ? Platform::FromAnsi(value) : std::wstring()) {}

FormatArg::FormatArg(const std::string& value) : m_kind(Kind::String), m_string(Platform::FromAnsi(value)) {}

std::int64_t FormatArg::AsSigned() const noexcept {
    if (m_kind != Kind::Signed || m_size >= 8) {
        return static_cast<std::int64_t>(LowBytes(m_bits, m_size));
    }
    const unsigned shift = static_cast<unsigned>(64 - m_size * 8);
    // Moving the value's top bit to bit 63 and shifting back arithmetically sign-extends it, so a
    // 2-byte value with low bits 0xFFFF gives -1.
    return static_cast<std::int64_t>(m_bits << shift) >> shift;
}

std::uint64_t FormatArg::AsUnsigned() const noexcept {
    return LowBytes(m_bits, m_size);
}

std::wstring FormatArg::ToText() const {
    switch (m_kind) {
    case Kind::Signed:
        return std::to_wstring(AsSigned());
    case Kind::Unsigned:
    case Kind::Pointer:
        return std::to_wstring(AsUnsigned());
    case Kind::Hex:
        return FormatPrintf(L"%08X", static_cast<std::uint32_t>(m_bits));
    case Kind::Double:
        // The value shows with 15 significant digits, so 0.1 shows as "0.1" and 1e20 as "1e+20".
        return FormatPrintf(L"%.*g", 15, m_double);
    case Kind::String:
        break;
    }
    return m_string;
}

} // namespace Tavrin::Text
