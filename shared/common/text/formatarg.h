// One argument of a message format, with the type it was given as, so that formatting can check it.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace Tavrin::Text {

// A 32-bit value shown in hexadecimal ("%08X") when made into argument text.
struct Hex32 {
    std::uint32_t value;
};

class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Double, String, Pointer, Hex };

    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, wchar_t> && !std::same_as<T, char>) FormatArg(T value)
    noexcept // NOLINT(google-explicit-constructor): arguments convert implicitly
        : m_kind(std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned),
          m_bits(static_cast<std::uint64_t>(value)), m_size(sizeof(T)) {}
    FormatArg(bool value) noexcept : m_kind(Kind::Unsigned), m_bits(value ? 1 : 0), m_size(sizeof(int)) {}
    FormatArg(wchar_t value) noexcept
        : m_kind(Kind::Unsigned), m_bits(static_cast<std::uint64_t>(value)), m_size(sizeof(wchar_t)) {}
    FormatArg(double value) noexcept : m_kind(Kind::Double), m_double(value) {}
    FormatArg(float value) noexcept : m_kind(Kind::Double), m_double(value) {}
    FormatArg(Hex32 value) noexcept : m_kind(Kind::Hex), m_bits(value.value), m_size(4) {}
    FormatArg(std::wstring value) : m_kind(Kind::String), m_string(std::move(value)) {}
    FormatArg(std::wstring_view value) : m_kind(Kind::String), m_string(value) {}
    // A string pointer up to 0xFFFF is a number (a resource number), as the module's callers use it.
    FormatArg(const wchar_t* value);
    // Narrow text is taken in the thread's ANSI code page.
    FormatArg(const char* value);
    FormatArg(const std::string& value);
    FormatArg(const void* value) noexcept
        : m_kind(Kind::Pointer), m_bits(reinterpret_cast<std::uintptr_t>(value)), m_size(sizeof(void*)) {}

    Kind GetKind() const noexcept { return m_kind; }
    bool IsInteger() const noexcept {
        return m_kind == Kind::Signed || m_kind == Kind::Unsigned || m_kind == Kind::Hex;
    }
    // The value as the integer type of its own width, sign-extended or zero-filled to 64 bits.
    std::int64_t AsSigned() const noexcept;
    std::uint64_t AsUnsigned() const noexcept;
    double AsDouble() const noexcept { return m_double; }
    const std::wstring& AsString() const noexcept { return m_string; }
    std::size_t Size() const noexcept { return m_size; }

    // The argument as message text: "%d", "%u", "%.*g" at precision 15, "%08X", or the string.
    std::wstring ToText() const;

private:
    Kind m_kind;
    std::uint64_t m_bits = 0;
    std::size_t m_size = 0;
    double m_double = 0.0;
    std::wstring m_string;
};

} // namespace Tavrin::Text
