/*
 * Checks StringFormatter against expected strings. Each case builds a formatter from a format text
 * and lists names from one shared variable map. Those names fill the format's placeholders in
 * order, and the test compares the result of Format.
 */
#include "stringformatter.h"

#include <gtest/gtest.h>

namespace Tavrin::Kyt::Common {
namespace {

struct FormatCase {
    const wchar_t* format;
    std::vector<std::wstring> names;
    const wchar_t* expected;
};

// Byte and Big are uint8 values, so %b pads 5 to 05 but leaves 200 as is; Odd holds characters
// that file-name and path validation treat differently.
const InputVariableMap c_variables = {
    {L"Name", std::wstring(L"abc")},
    {L"Count", 7},
    {L"Negative", -12},
    {L"Byte", std::uint8_t{5}},
    {L"Big", std::uint8_t{200}},
    {L"Odd", std::wstring(L"a:b/c*d<e>\"f|g?h\\i\x01")},
};

TEST(StringFormatter, Format) {
    // The expectations set these rules: an unknown specifier such as %x stays as written, and
    // extra names are ignored. A missing or unknown name becomes empty text, and a trailing lone %
    // is kept.
    const FormatCase cases[] = {
        {L"Spectrum_%s_%d", {L"Name", L"Count"}, L"Spectrum_abc_7"},
        {L"100%%", {}, L"100%"},
        {L"%x", {L"Name"}, L"%x"},
        {L"plain", {L"Name"}, L"plain"},
        {L"%d|%b|%b", {L"Negative", L"Byte", L"Big"}, L"-12|05|200"},
        {L"%s-%s-%s", {L"Name"}, L"abc--"},
        {L"%s_%s", {L"Unknown", L"Name"}, L"_abc"},
        {L"end %", {}, L"end %"},
        {L"%", {}, L"%"},
        {L"a%%%s%", {L"Name"}, L"a%abc%"},
        {L"", {L"Name"}, L""},
    };
    for (const auto& c : cases) {
        StringFormatter formatter(c.format);
        formatter.InputVariables = c.names;
        EXPECT_EQ(formatter.Format(c_variables), c.expected) << c.format;
    }
}

TEST(StringFormatter, Validation) {
    struct Case {
        std::int32_t validateAs;
        const wchar_t* replacement;
        const wchar_t* expected;
    };
    // File-name validation replaces every special character in Odd, while path validation keeps
    // the colon, slash and backslash. An empty replacement, None or 7 leaves the text unchanged,
    // and with "-+" only the first character is used.
    const Case cases[] = {
        {ValidateStringAsFileName, L"_", L"a_b_c_d_e__f_g_h_i_"},
        {ValidateStringAsPath, L"_", L"a:b/c_d_e__f_g_h\\i_"},
        {ValidateStringAsFileName, L"", L"a:b/c*d<e>\"f|g?h\\i\x01"},
        {ValidateStringAsNone, L"_", L"a:b/c*d<e>\"f|g?h\\i\x01"},
        {7, L"_", L"a:b/c*d<e>\"f|g?h\\i\x01"},
        {ValidateStringAsFileName, L"-+", L"a-b-c-d-e--f-g-h-i-"},
    };
    for (const auto& c : cases) {
        StringFormatter formatter(L"%s");
        formatter.InputVariables = {L"Odd"};
        formatter.ValidateStringAs = static_cast<ValidateStringAs>(c.validateAs);
        formatter.InvalidCharacterReplacement = c.replacement;
        EXPECT_EQ(formatter.Format(c_variables), c.expected) << c.validateAs;
    }
}

} // namespace
} // namespace Tavrin::Kyt::Common
