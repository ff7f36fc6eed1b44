// The save road's helpers on their own: the size rule on a path, and the choice of in-place or safe append.
#include "save/savedriver.h"
#include "save/singlefilewriter.h"
#include "spctestsupport.h"
#include "support/raised.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

using namespace Testing;
using ::testing::HasSubstr;

namespace fs = std::filesystem;

TEST(ApplyMaximumFileSize, KeepsAUsablePathElseTakesTheRecentThenANewRunningIndex) {
    const TempFolder folder;
    const std::wstring path = folder.Wide("S.spc");
    EXPECT_EQ(ApplyMaximumFileSize(path, -1), path);

    TestSupport::WriteTextFile(folder / "S.spc", std::string(100'000, 'x'));
    EXPECT_EQ(ApplyMaximumFileSize(path, 5000), folder.Wide("S_000000.spc"));
    // The index is taken: asked again, the most recent one is the answer while its file may grow.
    EXPECT_EQ(ApplyMaximumFileSize(path, 5000), folder.Wide("S_000000.spc"));
    TestSupport::WriteTextFile(folder / "S_000000.spc", std::string(100'000, 'x'));
    EXPECT_EQ(ApplyMaximumFileSize(path, 5000), folder.Wide("S_000001.spc"));
    // Below the limit the full file is used again.
    EXPECT_EQ(ApplyMaximumFileSize(path, 100'001), path);
}

TEST(ApplyMaximumFileSize, ABareNameIsLookedUpInTheCurrentFolder) {
    const TempFolder folder;
    TestSupport::WriteTextFile(folder / "S.spc", std::string(100'000, 'x'));
    const fs::path before = fs::current_path();
    fs::current_path(folder.Path());
    const std::wstring result = ApplyMaximumFileSize(L"S.spc", 5000);
    fs::current_path(before);
    EXPECT_EQ(result, L"S_000000.spc");
    EXPECT_TRUE(fs::exists(folder / "S.spc_Index.xml"));
}

TEST(AppendOrSafeAppend, AppendsInPlaceOrThroughACopyAndRefusesAMissingFile) {
    const TempFolder folder;
    SaveSpectrumParametersSpc parameters;
    SaveSingleFile(folder.Wide("S.spc"), MakeSpectrum(), L"2024-03-05_14-07-00-000", &parameters, L"");
    for (const bool safe : {false, true}) {
        parameters.SafeAppendMode = safe;
        AppendOrSafeAppend(folder.Wide("S.spc"), MakeSpectrum(), &parameters);
        EXPECT_THAT(TestSupport::MessageOf(
                        [&] { AppendOrSafeAppend(folder.Wide("missing.spc"), MakeSpectrum(), &parameters); }),
                    HasSubstr(L"'PathFileExists(name.c_str())'"));
    }
    EXPECT_EQ(ValueAt<std::int32_t>(ReadBytes(folder / "S.spc"), 24), 3);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"S.spc"}));
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
