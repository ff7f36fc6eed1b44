/*
 * Tests PathCombineW and CreateDirectoryW. PathCombineW joins a folder and a file name, collapses
 * "." and ".." and enforces a 260-character limit. CreateDirectoryW builds every missing level of
 * a path. Errors are captured with Raised and checked by HRESULT, message text and the qualified
 * function in their location.
 */
#include "pathhelper.h"

#include "support/raised.h"
#include "support/tempfolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Tavrin;
using namespace Tavrin::Kyt::Common;
using Tavrin::TestSupport::Raised;
using ::testing::HasSubstr;

// Each row is folder, name, expected result. A trailing separator is not doubled, and an empty
// folder gives the name alone. An absolute name replaces the folder. "/data/./x" with "../a.spc"
// collapses to "/data/a.spc". A backslash stays inside the name as it stands.
TEST(PathHelperTest, CombineJoinsAndMakesCanonical) {
    const struct {
        const wchar_t* dir;
        const wchar_t* file;
        const wchar_t* combined;
    } cases[] = {
        {L"/data", L"a.spc", L"/data/a.spc"},
        {L"/data/", L"a.spc", L"/data/a.spc"},
        {L"", L"a.spc", L"a.spc"},
        {L"/data", L"/other/a.spc", L"/other/a.spc"},
        {L"/data/./x", L"../a.spc", L"/data/a.spc"},
        {L"data", L"a\\b.spc", L"data/a\\b.spc"},
    };
    for (const auto& c : cases) {
        // The streamed text names the failing pair when a row does not match.
        EXPECT_EQ(PathCombineW(c.dir, c.file), c.combined) << c.dir << L" + " << c.file;
    }
}

TEST(PathHelperTest, CombineKeepsBelowThePathLimit) {
    const std::wstring dir(200, L'd');
    // 200 folder characters, 1 separator and 59 name characters make exactly 260, which is still
    // accepted.
    EXPECT_EQ(PathCombineW(dir, std::wstring(59, L'f')).size(), 260U);
    // One more name character makes 261, one over the limit, so the call raises.
    const auto error = Raised([&] { PathCombineW(dir, std::wstring(60, L'f')); });
    // The one path message of every load and save, with the Windows code for a name too long.
    EXPECT_EQ(static_cast<std::uint32_t>(error.GetHResult()), 0x800700CEU);
    EXPECT_EQ(error.GetText(), L"The path '" + dir + L"/" + std::wstring(60, L'f') +
                                   L"' is 261 characters long; a path may have at most 260 characters.");
}

TEST(PathHelperTest, CreateDirectoryMakesEveryMissingParent) {
    const TestSupport::TempFolder folder;
    // Mixed separators and a doubled trailing slash must still lead to one nested folder per named
    // level.
    CreateDirectoryW(folder.Wide() + L"/a/b\\c/d//");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "a" / "b\\c" / "d"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "a" / "b"));
    // Calling again on a folder that already exists must not raise.
    CreateDirectoryW(folder.Wide() + L"/a/b");
}

TEST(PathHelperTest, FolderThatCannotBeMadeRaisesWithItsPath) {
    const TestSupport::TempFolder folder;
    // A regular file named "file" blocks making any folder beneath it, so creating "file/sub" has
    // to fail.
    TestSupport::WriteTextFile(folder / "file", "x");
    const std::wstring path = folder.Wide() + L"/file/sub";
    const auto error = Raised([&] { CreateDirectoryW(path); });
    // This error carries c_hrTavrinMessage rather than the Windows code used for a name that is
    // too long, and its message ends with the requested path.
    EXPECT_EQ(error.GetHResult(), c_hrTavrinMessage);
    EXPECT_EQ(error.GetMessage(), L"Error creating directory " + path);
    EXPECT_THAT(error.GetLocation(), HasSubstr(L"Tavrin::Kyt::Common::CreateDirectoryW"));
}
