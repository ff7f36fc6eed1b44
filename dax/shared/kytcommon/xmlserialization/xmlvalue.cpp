/*
 * Converts the value types of the serialization layer to and from element text: the Write
 * overloads put a value into the current element, and the Read overloads parse that element's
 * text. Lists become one child element per entry, named string or int. Numbers are read leniently:
 * the leading number is taken and the rest is ignored. Booleans must read true or false in any
 * case. ClassName and WriteObject supply the type name that lets objects be created again on
 * reading.
 */
#include "diagnostics/tavrinexception.h"
#include "xmlserialization/archive.h"

#include <charconv>
#include <cwchar>
#include <cwctype>
#include <cxxabi.h>
#include <limits>
#include <locale.h>

namespace Tavrin::Kyt::Common::XmlValue {

namespace {

// The integer at the start of text as the C runtime's _wtoi reads it: blanks, a sign, digits; 0 without
// digits; the type's limit when the number does not fit.
template <typename Integer> Integer LeadingInteger(std::wstring_view text) {
    std::size_t at = 0;
    while (at < text.size() && std::iswspace(static_cast<wint_t>(text[at])) != 0) {
        ++at;
    }
    const bool negative = at < text.size() && text[at] == L'-';
    if (at < text.size() && (text[at] == L'-' || text[at] == L'+')) {
        ++at;
    }
    using Limits = std::numeric_limits<Integer>;
    Integer value = 0;
    // For example, "12abc" gives 12 and "abc" gives 0.
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
        const auto digit = static_cast<Integer>(text[at] - L'0');
        if (negative) {
            // Negative numbers accumulate downward, so the minimum, which has no positive
            // counterpart, is reachable without overflow.
            if (value < (Limits::min() + digit) / 10) {
                return Limits::min();
            }
            value = static_cast<Integer>(value * 10 - digit);
        } else {
            // For int32 and "12345678901", value reaches 1234567890; the next digit 1 makes the
            // limit (2147483647 - 1) / 10 = 214748364, which is exceeded, so max is returned.
            if (value > (Limits::max() - digit) / 10) {
                return Limits::max();
            }
            value = static_cast<Integer>(value * 10 + digit);
        }
    }
    return value;
}

// The double at the start of text as _wtof reads it, with "." as the decimal point whatever the locale.
double LeadingDouble(const std::wstring& text) {
    // The C locale is created once and kept; wcstod_l stops at the first character that cannot
    // continue a number, and gives 0 when there is none.
    static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", nullptr);
    return ::wcstod_l(text.c_str(), nullptr, c_locale);
}

std::string Digits(double value, int precision) {
    // 64 bytes hold any double in general format at 17 digits, sign and exponent included.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    return std::string(buffer, result.ptr);
}

// 15 significant digits, or 17 where 15 would read back as another value.
std::wstring DoubleText(double value) {
    std::string text = Digits(value, 15);
    double readBack = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), readBack);
    // value == value is false only for NaN, which never reads back equal, so NaN keeps 15 digits.
    // For example, 0.1 + 0.2 prints 0.3 at 15 digits, reads back as a different double, and so is
    // written as 0.30000000000000004.
    if (value == value && readBack != value) {
        text = Digits(value, 17);
    }
    // The text is ASCII, so widening each char is enough.
    return std::wstring(text.begin(), text.end());
}

} // namespace

void Write(XmlWriter& writer, const std::int32_t& value) {
    writer.WriteString(std::to_wstring(value));
}

void Write(XmlWriter& writer, const std::int64_t& value) {
    writer.WriteString(std::to_wstring(value));
}

void Write(XmlWriter& writer, const double& value) {
    writer.WriteString(DoubleText(value));
}

void Write(XmlWriter& writer, const bool& value) {
    writer.WriteString(value ? L"true" : L"false");
}

void Write(XmlWriter& writer, const std::wstring& value) {
    writer.WriteString(value);
}

void Write(XmlWriter& writer, const std::vector<std::wstring>& value) {
    for (const auto& entry : value) {
        SerializeItem(writer, L"string", entry);
    }
}

void Write(XmlWriter& writer, const std::vector<std::int32_t>& value) {
    for (const auto& entry : value) {
        SerializeItem(writer, L"int", entry);
    }
}

void WriteObject(XmlWriter& writer, const DynCreate* object) {
    // A null object writes nothing, not even the type attribute. The attribute has to precede the
    // object's content, because attributes cannot follow child content.
    if (object != nullptr) {
        writer.WriteAttributeString(L"type", object->GetTypeName());
        object->WriteXml(writer);
    }
}

void Read(XmlReader& reader, std::int32_t& value) {
    value = LeadingInteger<std::int32_t>(reader.ReadElementText());
}

void Read(XmlReader& reader, std::int64_t& value) {
    value = LeadingInteger<std::int64_t>(reader.ReadElementText());
}

void Read(XmlReader& reader, double& value) {
    value = LeadingDouble(reader.ReadElementText());
}

void Read(XmlReader& reader, bool& value) {
    std::wstring text = reader.ReadElementText();
    for (auto& c : text) {
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    }
    // The text is compared after upper-casing, so True is accepted, but surrounding blanks or 1
    // raise.
    if (text != L"TRUE" && text != L"FALSE") {
        CTavrinException(L"TRUE or FALSE expected.").Throw();
    }
    value = text == L"TRUE";
}

void Read(XmlReader& reader, std::wstring& value) {
    value = reader.ReadElementText();
}

void Read(XmlReader& reader, std::vector<std::wstring>& value) {
    value = reader.ReadChildTexts(L"string");
}

void Read(XmlReader& reader, std::vector<std::int32_t>& value) {
    value.clear();
    // Each entry goes through LeadingInteger, so an entry that is not a number becomes 0.
    for (const auto& text : reader.ReadChildTexts(L"int")) {
        value.push_back(LeadingInteger<std::int32_t>(text));
    }
}

void RaiseCannotCreate(const std::wstring& typeName) {
    CTavrinException(L"Could not create object of type " + typeName).Throw();
}

std::wstring ClassName(const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    // If demangling fails, the raw name is used.
    const std::string_view name = status == 0 && demangled ? demangled.get() : type.name();
    // Keeps what follows the last colon, dropping namespaces; for example,
    // Tavrin::Kyt::Common::Foo gives Foo.
    const auto colon = name.rfind(':');
    const auto bare = colon == std::string_view::npos ? name : name.substr(colon + 1);
    return std::wstring(bare.begin(), bare.end());
}

} // namespace Tavrin::Kyt::Common::XmlValue
