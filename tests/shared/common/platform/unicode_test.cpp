/*
 * Checks conversions between wide strings, UTF-16, UTF-8 and a per-thread ANSI code page,
 * including what happens to input or characters that do not fit.
 */
#include "platform/codepage.h"
#include "platform/unicode.h"

#include <gtest/gtest.h>

namespace Tavrin::Platform {
namespace {

TEST(Unicode, Utf16RoundTripKeepsSurrogatePairsAndLoneSurrogates) {
    const std::wstring text = L"a\u00E9\U0001F600z";
    const std::u16string utf16 = ToUtf16(text);
    EXPECT_EQ(utf16, std::u16string(u"a\u00E9\U0001F600z"));
    // Four characters take five UTF-16 units, because U+1F600 needs a surrogate pair.
    EXPECT_EQ(utf16.size(), 5U);
    EXPECT_EQ(FromUtf16(utf16), text);
    const std::u16string lone = {u'x', static_cast<char16_t>(0xD800), u'y'};
    // A lone surrogate passes through the wide string unchanged instead of being replaced.
    EXPECT_EQ(ToUtf16(FromUtf16(lone)), lone);
}

TEST(Unicode, Utf8RoundTripAndInvalidInput) {
    const std::wstring text = L"\u00B5m \U0001F600";
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    EXPECT_EQ(FromUtf8("a\xFF"
                       "b\xC3"),
              L"a\uFFFDb\uFFFD");
    EXPECT_EQ(FromUtf8("\xC0\xAF"), L"\uFFFD\uFFFD"); // overlong
}

TEST(CodePage, Windows1252ByDefault) {
    EXPECT_EQ(AnsiCodePage(), "WINDOWS-1252");
    // é and € map to E9 and 80; 中 has no byte in this code page and becomes ?.
    EXPECT_EQ(ToAnsi(L"\u00E9\u20AC\u4E2D"), "\xE9\x80?");
    EXPECT_EQ(FromAnsi("\xE9\x80"), L"\u00E9\u20AC");
}

TEST(CodePage, ThreadSetting) {
    SetThreadAnsiCodePage("ISO-8859-7");
    EXPECT_EQ(ToAnsi(L"\u03B1\u00E9"), "\xE1?");
    // An empty name goes back to the default code page.
    SetThreadAnsiCodePage("");
    EXPECT_EQ(AnsiCodePage(), "WINDOWS-1252");
    EXPECT_ANY_THROW(SetThreadAnsiCodePage("NO-SUCH-CODE-PAGE"));
}

} // namespace
} // namespace Tavrin::Platform
