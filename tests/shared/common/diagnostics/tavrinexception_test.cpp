/*
 * Tests CTavrinException: how its text is substituted and formatted, which HResult it carries, how
 * it takes over platform error information, and what what() returns. A failed check raises an
 * exception whose full message lists the failure, the HResult line, the location and the
 * arguments, while a plain text exception keeps what() to the substituted text until a location is
 * set. Raised runs a lambda and hands back the exception it throws, so most tests inspect a thrown
 * object.
 */
#include "diagnostics/tavrinexception.h"
#include "support/raised.h"
#include "text/tavrintext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

namespace Tavrin {
namespace {

using TestSupport::Raised;

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Splits on '\n' and drops the separators; the piece after the last separator is always added, so
// a text ending in '\n' gives a final empty entry and an empty text gives one empty entry.
std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    lines.push_back(text.substr(start));
    return lines;
}

} // namespace

namespace Checks {
int g_failLine = 0;
void FailCondition(int value) {
    // Records the next line, where CheckCondition stands, for the tests that expect it in the
    // location.
    g_failLine = __LINE__ + 1;
    CheckCondition(value == 42);
}
} // namespace Checks

namespace {

TEST(CTavrinException, UserMessageIsTheSubstitutedTextAlone) {
    const auto error = Raised([] {
        CTavrinException(L"DaxErrorCode %1: QuilletSPC - Cannot open %2 for output.")
            .WithArgs(L"42004", L"/tmp/a.spc")
            .Throw();
    });
    EXPECT_STREQ(error.what(), "DaxErrorCode 42004: QuilletSPC - Cannot open /tmp/a.spc for output.");
    EXPECT_EQ(error.GetHResult(), MakeHResult(0x80430000));
    EXPECT_FALSE(error.HasLocation());
}

// The full message of a failed check, line by line: header, blank line, quoted expression,
// HResult, then function, file and line, and the expression again as Arg1; the Function and File
// lines end in three spaces.
TEST(CTavrinException, FailedCheckHasEightLines) {
    const auto error = Raised([] { Checks::FailCondition(7); });
    EXPECT_EQ(error.GetHResult(), c_hrCheckFailed);
    const auto lines = Lines(error.GetFullMessage());
    const std::vector<std::wstring> expected = {
        L"This condition is false:",
        L"",
        L"   'value == 42'",
        L"HResult: 0x80434343, Facility: 67 (Tavrin), Code: 17219",
        L"Function: 'Tavrin::Checks::FailCondition()'   ",
        L"File: 'tests/shared/common/diagnostics/tavrinexception_test.cpp'   ",
        L"Line: " + std::to_wstring(Checks::g_failLine),
        L"Arg1: 'value == 42'",
    };
    EXPECT_EQ(lines, expected);
}

TEST(CTavrinException, PointerCheckQuotesTheExpression) {
    const auto error = Raised([] {
        const int* pointer = nullptr;
        CheckPointer(pointer);
    });
    EXPECT_THAT(error.GetFullMessage(),
                StartsWith(L"This pointer is NULL:\n\n   'pointer'\nHResult: 0x80434343"));
}

TEST(CTavrinException, ExplainedConditionCarriesBothArguments) {
    const auto error = Raised([] { CheckConditionExplained(1 + 1 == 3, L"arithmetic"); });
    EXPECT_THAT(error.GetFullMessage(),
                StartsWith(L"This condition is false:\n\n   '1 + 1 == 3'\n\nExplanation: arithmetic\n"));
    // GetArguments puts each argument on its own line, numbered from 1, with the explanation as
    // the second argument.
    EXPECT_THAT(error.GetArguments(), ::testing::Eq(L"\nArg1: '1 + 1 == 3'\nArg2: 'arithmetic'"));
}

// A later SetLocation does not replace an earlier one.
TEST(CTavrinException, SetLocationKeepsTheFirst) {
    CTavrinException error(L"x");
    error.SetLocation(L"first").SetLocation(L"second");
    EXPECT_EQ(error.GetLocation(), L"first");
    EXPECT_TRUE(error.HasLocation());
}

// Throwing with a success code instead throws an exception that describes this misuse; it is
// located in Throw itself and carries c_hrTavrinMessage.
TEST(CTavrinException, ThrowOnSuccessCodeReportsTheMisuse) {
    const auto error = Raised([] { CTavrinException(S_OK, L"fine").Throw(); });
    EXPECT_THAT(error.GetMessage(), StartsWith(L"An API call failed but returned success"));
    EXPECT_THAT(error.GetLocation(), HasSubstr(L"Tavrin::CTavrinException::Throw()"));
    EXPECT_EQ(error.GetHResult(), c_hrTavrinMessage);
}

// S_FALSE counts as success, so only the failing E_FAIL throws.
TEST(CTavrinException, ThrowIfFailedPassesSuccessCodes) {
    EXPECT_NO_THROW(CTavrinException(S_FALSE, L"").ThrowIfFailed());
    EXPECT_THROW(CTavrinException(E_FAIL, L"").ThrowIfFailed(), CTavrinException);
}

TEST(CTavrinException, CodesAndTheirHResults) {
    struct Case {
        HRESULT code;
        HRESULT expected;
    };
    // A plain system code such as 5 is stored in its HResult form 0x80070005; values that are
    // already HResults are kept as given.
    for (const auto& [code, expected] :
         std::vector<Case>{{5, MakeHResult(0x80070005)},
                           {E_FAIL, E_FAIL},
                           {MakeHResult(0x80434343), MakeHResult(0x80434343)}}) {
        EXPECT_EQ(CTavrinException(code, L"text").GetHResult(), expected) << code;
    }
}

TEST(CTavrinException, AnalyzeSuccessCodesChangesNothing) {
    // Success codes leave the exception untouched even when error information is supplied.
    for (const HRESULT code : {S_OK, S_FALSE}) {
        CTavrinException error(L"kept");
        error.AnalyzeCOMError(code, std::make_shared<Platform::ErrorInfo>(L"other", L"source"));
        EXPECT_EQ(error.GetHResult(), c_hrTavrinMessage);
        EXPECT_EQ(error.GetMessage(), L"kept");
        EXPECT_FALSE(error.HasLocation());
    }
}

TEST(CTavrinException, ErrorInfoIsTakenOnlyWithAMatchingHelpContext) {
    struct Case {
        std::uint32_t helpContext;
        bool taken;
    };
    // The error information is used only when its help context is 0 or equals the analysed
    // HResult, E_FAIL being 0x80004005; context 17 matches neither, so the message and location
    // stay unset.
    for (const auto& [helpContext, taken] : std::vector<Case>{{0, true}, {0x80004005, true}, {17, false}}) {
        CTavrinException analysed;
        analysed.AnalyzeCOMError(
            E_FAIL, std::make_shared<Platform::ErrorInfo>(L"described", L"Component", helpContext));
        EXPECT_EQ(analysed.GetMessage() == L"described", taken) << helpContext;
        EXPECT_EQ(analysed.GetLocation() == L"Component", taken) << helpContext;
        EXPECT_EQ(analysed.HasLocation(), taken) << helpContext;
    }
}

TEST(CTavrinException, ThreadErrorInfoIsFetchedWhenNoneIsGiven) {
    // When no error information is passed, the constructor takes the thread's own, and the check
    // after shows that the thread then has none left.
    Platform::SetErrorInfo(std::make_shared<Platform::ErrorInfo>(L"from the thread", L"Source"));
    const CTavrinException error(E_FAIL, L"");
    EXPECT_EQ(error.GetMessage(), L"from the thread");
    EXPECT_EQ(Platform::GetErrorInfo(), nullptr);
}

TEST(CTavrinException, FailingErrorInfoReadRaisesItsCode) {
    class Broken final : public Platform::IErrorInfo {
    public:
        HRESULT GetDescription(std::wstring&) const override { return E_FAIL; }
        HRESULT GetSource(std::wstring&) const override { return S_OK; }
        HRESULT GetHelpContext(std::uint32_t& context) const override {
            context = 0;
            return S_OK;
        }
    };
    // When reading the description fails, that failure's code is raised, located in
    // DescriptionFromErrorInfo, in place of the analysed error.
    const auto error = Raised([] { CTavrinException().AnalyzeCOMError(E_FAIL, std::make_shared<Broken>()); });
    EXPECT_EQ(error.GetHResult(), E_FAIL);
    EXPECT_THAT(error.GetLocation(), HasSubstr(L"DescriptionFromErrorInfo"));
}

TEST(CTavrinException, ResourceNumbersAreClamped) {
    const Text::StringTable table(L"test.mo", Text::c_languageNeutral,
                                  {{10, L"ten"}, {70000, L"big"}, {600, L"six hundred"}});
    struct Case {
        int number;
        std::uint32_t hresult;
    };
    // As these cases show, the HResult's low 16 bits hold the resource number kept between 0x200
    // and 0xFFFF: 600 is 0x258 and passes unchanged, 10 is raised to 0x200 and 70000 is cut to
    // 0xFFFF.
    for (const auto& [number, hresult] :
         std::vector<Case>{{10, 0x80430200}, {70000, 0x8043FFFF}, {600, 0x80430258}}) {
        const CTavrinException error(number);
        EXPECT_EQ(static_cast<std::uint32_t>(error.GetHResult()), hresult) << number;
    }
    // MakeIntResource(600) finds its text in the table declared above.
    EXPECT_EQ(CTavrinException(Text::MakeIntResource(600)).GetMessage(), L"six hundred");
}

TEST(CTavrinException, MissingResourceNamesTheModulesSearched) {
    const Text::StringTable table(L"strings.mo", Text::c_languageNeutral, {{1, L"one"}});
    // A number with no string in the table raises a check-failed exception whose message names the
    // locale and the strings.mo module it searched; the cast discards the unused temporary.
    const auto error = Raised([] { static_cast<void>(CTavrinException(38021)); });
    EXPECT_EQ(error.GetHResult(), c_hrCheckFailed);
    EXPECT_THAT(error.GetMessage(), StartsWith(L"Resource string 38021 not found for locale 'en-US'."));
    EXPECT_THAT(error.GetMessage(), HasSubstr(L"strings.mo"));
}

TEST(CTavrinException, CrLfBecomesLfAfterSubstitution) {
    // Line ends are converted after the arguments are substituted, so the CRLF inside the argument
    // becomes LF as well.
    CTavrinException error(L"a\r\nb %1");
    error.WithArgs(L"c\r\nd");
    EXPECT_EQ(error.GetText(), L"a\nb c\nd");
}

TEST(CTavrinException, IgnoreErrorsComparesSystemCodesInTheirHResultForm) {
    // The stored 0x80070005 matches the ignored 5 once that code is taken in the same form, so the
    // HResult is cleared to S_OK; E_FAIL matches neither listed code and stays.
    CTavrinException error(5, L"denied");
    error.IgnoreErrors(2, 5);
    EXPECT_EQ(error.GetHResult(), S_OK);
    CTavrinException other(E_FAIL, L"x");
    other.IgnoreErrors(2, 5);
    EXPECT_EQ(other.GetHResult(), E_FAIL);
}

TEST(CTavrinException, ArgumentTextsByType) {
    CTavrinException error(L"%1|%2");
    // Integers and doubles take their shortest text; Hex32 gives eight zero-padded upper-case hex
    // digits, and 4000000000U, beyond the int range, is printed unsigned.
    error.WithArgs(-3, 0.1);
    EXPECT_EQ(error.GetText(), L"-3|0.1");
    error.WithArgs(Text::Hex32{0xBEEF}, 4000000000U);
    EXPECT_EQ(error.GetText(), L"0000BEEF|4000000000");
}

TEST(CTavrinException, HookSeesEveryDestruction) {
    // Static so that the lambda can reach it without a capture.
    static int seen = 0;
    SetExceptionHook([](const CTavrinException&) noexcept { ++seen; });
    { const CTavrinException error(L"x"); }
    SetExceptionHook(nullptr);
    { const CTavrinException error(L"y"); }
    // Only the first object is destroyed while the hook is set; setting nullptr removes the hook,
    // so the second destruction is not counted.
    EXPECT_EQ(seen, 1);
}

TEST(CTavrinException, WhatKeepsTheTextOfItsFirstCall) {
    const auto error = Raised([] { Checks::FailCondition(7); });
    const char* first = error.what();
    const std::string copied = first;
    // The first what() pointer is returned again, and its text stays the same across a copy,
    // another thread's call and a later call.
    EXPECT_EQ(error.what(), first);
    EXPECT_FALSE(error.GetFullMessage().empty());
    const CTavrinException copy = error;
    EXPECT_STRNE(copy.what(), "");
    const std::string expected = "This condition is false:\n\n   'value == 42'\n"
                                 "HResult: 0x80434343, Facility: 67 (Tavrin), Code: 17219\n"
                                 "Function: 'Tavrin::Checks::FailCondition()'   \n"
                                 "File: 'tests/shared/common/diagnostics/tavrinexception_test.cpp'   \n"
                                 "Line: " +
                                 std::to_string(Checks::g_failLine) + "\nArg1: 'value == 42'";
    // From another thread, what() gives the full eight-line message as narrow text joined by LF.
    std::thread([&] { EXPECT_EQ(error.what(), expected); }).join();
    EXPECT_EQ(error.what(), first);
    EXPECT_EQ(std::string(first), copied);
}

TEST(CTavrinException, WhatFollowsChangesMadeBeforeItIsRead) {
    CTavrinException error(L"Cannot open %1.");
    error.WithArgs(L"/tmp/a.spc");
    EXPECT_STREQ(error.what(), "Cannot open /tmp/a.spc.");
    // Ignoring the exception's own code 0x80430000 sets its HResult to 0, which the HResult line
    // then shows as the SYSTEM facility.
    error.IgnoreErrors(static_cast<std::int32_t>(0x80430000));
    error.SetLocation(L"here");
    // With a location set, what() grows from the bare text to the full message; the change shows
    // although what() was already read once.
    EXPECT_STREQ(error.what(), "Cannot open /tmp/a.spc.\nHResult: 0x0, Facility: 0 (SYSTEM), Code: 0\nhere\n"
                               "Arg1: '/tmp/a.spc'");
}

TEST(FormatLocation, KeepsTheLastError) {
    errno = EACCES;
    const auto text = FormatLocation("F", "f.cpp", 3);
    // FormatLocation leaves errno as it found it.
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(text, L"Function: 'F()'   \nFile: 'f.cpp'   \nLine: 3");
}

TEST(HResultText, NamesKnownFacilities) {
    // The facility is bits 16 to 26 and the code is the low 16 bits, so 0x80434343 gives 67 and
    // 17219; facility 42 has no known name, so none is shown.
    EXPECT_EQ(HResultText(c_hrCheckFailed), L"HResult: 0x80434343, Facility: 67 (Tavrin), Code: 17219");
    EXPECT_EQ(HResultText(MakeHResult(0x80070005)), L"HResult: 0x80070005, Facility: 7 (WIN32), Code: 5");
    EXPECT_EQ(HResultText(MakeHResult(0x802A0001)), L"HResult: 0x802A0001, Facility: 42, Code: 1");
}

TEST(SystemErrorText, SourcesInOrder) {
    // An HResult of the WIN32 facility and its plain code give the same text.
    EXPECT_EQ(SystemErrorText(MakeHResult(0x80070002)), L"No such file or directory");
    EXPECT_EQ(SystemErrorText(2), L"No such file or directory");
    // Windows codes read as the system error that they translate; one that none translates has no text.
    EXPECT_EQ(SystemErrorText(MakeHResult(0x80070005)), L"Permission denied");
    EXPECT_EQ(SystemErrorText(MakeHResult(0x800700B7)), L"File exists");
    // 0x8007000D has no translation, so it falls back to the generic text, as the Tavrin-facility
    // code at the end does.
    EXPECT_EQ(SystemErrorText(MakeHResult(0x8007000D)),
              L"Unable to retrieve any information about error code 0x8007000D");
    // E_OUTOFMEMORY and 0xC0000005 each have a text of their own.
    EXPECT_EQ(SystemErrorText(E_OUTOFMEMORY),
              L"Not enough memory resources are available to complete this operation.");
    EXPECT_EQ(SystemErrorText(MakeHResult(0xC0000005)),
              L"Access Violation. An instruction referenced memory at an invalid address.");
    EXPECT_EQ(SystemErrorText(MakeHResult(0x8043ABCD)),
              L"Unable to retrieve any information about error code 0x8043ABCD");
}

} // namespace
} // namespace Tavrin
