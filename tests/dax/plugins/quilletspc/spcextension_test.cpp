/*
 * Tests AddSpcExtension, which appends ".spc" only to a path whose last name has no extension and
 * keeps any other extension as given, in any letter case. Paths up to 255 characters get the
 * suffix and paths of 256 to 260 come back unchanged. Anything longer raises an error with a
 * location and the length instead of being shortened.
 */
#include "spcextension.h"

#include "support/raised.h"

#include <gtest/gtest.h>

#include <string>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

using Tavrin::TestSupport::Raised;

TEST(SpcExtension, OnlyANameWithoutExtensionGetsSpc) {
    const struct {
        std::wstring name;
        std::wstring expected;
    } cases[] = {
        {L"C:\\data\\sample", L"C:\\data\\sample.spc"},
        {L"/data/sample", L"/data/sample.spc"},
        {L"/data/sample.spc", L"/data/sample.spc"},
        {L"/data/sample.SPC", L"/data/sample.SPC"},
        {L"/data/sample.txt", L"/data/sample.txt"},
        {L"/data/v1.2/sample", L"/data/v1.2/sample.spc"},
        {L"/data/sample. copy", L"/data/sample. copy.spc"},
        {L"sample.", L"sample."},
        {L"", L".spc"},
        {std::wstring(L"a\0.txt", 6), L"a.spc"},
    };
    // A dot counts as an extension only in the last name and only when text other than a space
    // follows it, so "v1.2" and ". copy" still get .spc while a trailing dot blocks it. The name
    // ends at an embedded NUL, so "a\0.txt" becomes "a.spc".
    for (const auto& c : cases) {
        EXPECT_EQ(AddSpcExtension(c.name), c.expected);
    }
}

TEST(SpcExtension, TheExtensionIsAddedOnlyWithinThePathLimit) {
    // With 255 characters the result is 259 long; from 256 on the suffix is left off and the name
    // is returned as it was given.
    EXPECT_EQ(AddSpcExtension(std::wstring(255, L'a')), std::wstring(255, L'a') + L".spc");
    EXPECT_EQ(AddSpcExtension(std::wstring(256, L'a')), std::wstring(256, L'a'));
    EXPECT_EQ(AddSpcExtension(std::wstring(260, L'a')), std::wstring(260, L'a'));
}

TEST(SpcExtension, ALongerNameIsRefusedNotCut) {
    // A leading slash plus 312 letters makes 313 characters, the length the message reports
    // against the limit of 260.
    const std::wstring name = L"/" + std::wstring(312, L'a');
    const auto error = Raised([&] { AddSpcExtension(name); });
    EXPECT_EQ(error.GetText(),
              L"The path '" + name + L"' is 313 characters long; a path may have at most 260 characters.");
    EXPECT_TRUE(error.HasLocation());
    EXPECT_EQ(static_cast<std::uint32_t>(error.GetHResult()), 0x800700CEU);
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
