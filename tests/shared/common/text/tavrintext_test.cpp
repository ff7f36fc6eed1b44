/*
 * Tests FormatString, which fills FormatMessage-style %n inserts that may carry a !printf type!,
 * and FormatPrintf, which takes printf conversions. Both refuse missing or mistyped arguments with
 * a CTavrinException that names the format kind, and FormatString also takes a resource number
 * looked up in the registered string tables for the current UI language.
 */
#include "text/tavrintext.h"

#include "diagnostics/tavrinexception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace Tavrin::Text {
namespace {

using ::testing::HasSubstr;

TEST(FormatString, InsertsAndEscapes) {
    EXPECT_EQ(FormatString(L"%1 and %2", L"a", L"b"), L"a and b");
    EXPECT_EQ(FormatString(L"%2%1", L"a", L"b"), L"ba");
    // The !type! part applies a printf conversion to the insert, so 0xBEEF with 08X becomes
    // 0000BEEF.
    EXPECT_EQ(FormatString(L"%1!d! items, %2!08X!", 12, 0xBEEFU), L"12 items, 0000BEEF");
    EXPECT_EQ(FormatString(L"%1!5s!|%1!-5s!|", L"ab"), L"   ab|ab   |");
    // The stars take width 5 and precision 3 from the next arguments: "abc" padded to five
    // characters.
    EXPECT_EQ(FormatString(L"%1!*.*s!", L"abcdef", 5, 3), L"  abc");
    // %% gives %, %n gives CR LF, %. gives a period and %! gives !; an argument that is never used
    // is allowed.
    EXPECT_EQ(FormatString(L"100%% done%n%.%!", L"unused"), L"100% done\r\n.!");
    // %0 ends the output at that point.
    EXPECT_EQ(FormatString(L"cut%0here"), L"cut");
    // A lone trailing % stays as text here, while FormatPrintf refuses "50%".
    EXPECT_EQ(FormatString(L"trailing %"), L"trailing %");
    EXPECT_EQ(FormatString(L""), L"");
    EXPECT_EQ(FormatString(static_cast<const wchar_t*>(nullptr)), L"");
}

TEST(FormatString, ElevenInsertsReadTwoDigits) {
    // %11 reads both digits as one index and picks the eleventh argument, not %1 followed by '1'.
    EXPECT_EQ(FormatString(L"%11-%1", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"10", L"eleven"),
              L"eleven-1");
}

TEST(FormatPrintf, Conversions) {
    EXPECT_EQ(FormatPrintf(L"%s=%d", L"x", -4), L"x=-4");
    // The cast makes the value negative, and %X prints its 32 bits as unsigned.
    EXPECT_EQ(FormatPrintf(L"0x%X", static_cast<std::int32_t>(0x80434343U)), L"0x80434343");
    // -1 printed with %u wraps to 2^32-1 = 4294967295.
    EXPECT_EQ(FormatPrintf(L"%u", -1), L"4294967295");
    EXPECT_EQ(FormatPrintf(L"%lld", std::int64_t{-5000000000}), L"-5000000000");
    EXPECT_EQ(FormatPrintf(L"%.*g", 15, 0.1), L"0.1");
    EXPECT_EQ(FormatPrintf(L"%8.3f|%-4c|", 3.14159, L'z'), L"   3.142|z   |");
    EXPECT_EQ(FormatPrintf(L"%.2s%%", L"abc"), L"ab%");
    // %hs takes a narrow string and widens it.
    EXPECT_EQ(FormatPrintf(L"%hs", "narrow"), L"narrow");
}

struct Refused {
    const char* name;
    // Selects which wording, FormatMessage or printf, the refusal message must contain.
    bool useFormatMessage;
    std::wstring (*format)();
};

TEST(FormatStringV, MissingOrMistypedArgumentsAreRefused) {
    const Refused cases[] = {
        {"%2 with one argument", true, [] { return FormatString(L"%1 %2", L"one"); }},
        {"%1!d! with a string", true, [] { return FormatString(L"%1!d!", L"one"); }},
        {"%1 with a number", true, [] { return FormatString(L"%1", 5); }},
        {"unclosed type", true, [] { return FormatString(L"%1!d", 5); }},
        {"%d without argument", false, [] { return FormatPrintf(L"%d"); }},
        {"%s with a number", false, [] { return FormatPrintf(L"%s", 5); }},
        {"%d with a double", false, [] { return FormatPrintf(L"%d", 1.5); }},
        {"%f with an integer", false, [] { return FormatPrintf(L"%f", 1); }},
        {"%n", false, [] { return FormatPrintf(L"%n", 1); }},
        {"star without argument", false, [] { return FormatPrintf(L"%*d", 3); }},
        {"dangling %", false, [] { return FormatPrintf(L"50%"); }},
    };
    for (const auto& c : cases) {
        try {
            // Each case must throw; reaching the next line means it did not.
            c.format();
            ADD_FAILURE() << c.name << ": nothing was thrown";
        } catch (const CTavrinException& error) {
            EXPECT_EQ(error.GetHResult(), c_hrCheckFailed) << c.name;
            EXPECT_THAT(error.GetText(), HasSubstr(c.useFormatMessage ? L"for the FormatMessage string"
                                                                      : L"for the printf format string"))
                << c.name;
            EXPECT_THAT(error.GetLocation(), HasSubstr(L"Tavrin::Text::FormatStringV")) << c.name;
            EXPECT_THAT(error.GetLocation(), HasSubstr(L"shared/common/text/tavrintext.cpp")) << c.name;
        }
    }
}

TEST(FormatStringV, FormatByResourceNumber) {
    // Each table answers while it lives. The neutral one serves any UI language, but the German
    // one serves 701 only after the UI language is set to 0x0407.
    const StringTable neutral(L"neutral.mo", c_languageNeutral, {{700, L"neutral %1"}});
    const StringTable german(L"de.mo", 0x0407, {{701, L"deutsch %1"}});
    EXPECT_EQ(FormatString(MakeIntResource(700), L"x"), L"neutral x");
    EXPECT_THROW(FormatString(MakeIntResource(701), L"x"), CTavrinException);
    SetCurrentUiLanguage(0x0407);
    EXPECT_EQ(FormatString(MakeIntResource(701), L"x"), L"deutsch x");
    // Setting the language back to 0x0409 keeps the change from leaking into later tests.
    SetCurrentUiLanguage(0x0409);
}

} // namespace
} // namespace Tavrin::Text
