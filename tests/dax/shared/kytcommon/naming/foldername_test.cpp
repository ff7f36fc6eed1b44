/*
 * Tests GetFolderName. It adds subfolders made from a timestamp text to a base path, chosen by a
 * FolderMode, creates them on disk, and returns the full path. Each test works in its own
 * TempFolder, so the directory checks see only what the call itself made. The last test checks
 * that a mode outside the known ones raises before anything, even the base, is created.
 */
#include "foldername.h"

#include "support/raised.h"
#include "support/tempfolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Tavrin;
using namespace Tavrin::Kyt::Common;
using Tavrin::TestSupport::Raised;

TEST(FolderNameTest, EachModeAddsItsPartsOfTheTimeStampAndCreatesThem) {
    const TestSupport::TempFolder folder;
    // One stamp serves every mode. Each mode takes its own slice of the stamp, so the expected
    // subfolders below can be read straight off it.
    const std::wstring stamp = L"2026-12-04_01-45-30-123";
    const struct {
        FolderMode mode;
        const wchar_t* subfolders;
    } cases[] = {
        {FolderModeFixed, L""},
        {FolderModeHourMinute, L"/2026-12-04_01/45"},
        {FolderModeDayHour, L"/2026-12-04/01"},
        {FolderModeDay, L"/2026-12-04"},
        {FolderModeWeek, L"/2026_49"},
        {FolderModeMonth, L"/2026-12"},
        {FolderModeYear, L"/2026"},
        {FolderModeMinuteSecond, L"/2026-12-04_01-45/30"},
    };
    // Every case reuses the same "base", so later modes also show that an already existing base
    // folder is accepted.
    for (const auto& c : cases) {
        const std::wstring expected = folder.Wide() + L"/base" + c.subfolders;
        EXPECT_EQ(GetFolderName(folder.Wide() + L"/base", c.mode, stamp), expected);
        // The returned path must exist as a directory, not just be computed. The path goes through
        // ToSystemPath before std::filesystem checks it.
        EXPECT_TRUE(std::filesystem::is_directory(Platform::ToSystemPath(expected))) << expected;
    }
}

TEST(FolderNameTest, FixedModeCreatesAllMissingParents) {
    const TestSupport::TempFolder folder;
    // Fixed mode adds no subfolder and reads no stamp, so an empty stamp is enough. The three
    // missing levels x, y and z must all be created.
    EXPECT_EQ(GetFolderName(folder.Wide() + L"/x/y/z", FolderModeFixed, L""), folder.Wide() + L"/x/y/z");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "x" / "y" / "z"));
}

TEST(FolderNameTest, UnknownModeIsRefusedBeforeAnythingIsCreated) {
    const TestSupport::TempFolder folder;
    const auto error = Raised([&] {
        // The cast gives a value that the test expects no FolderMode to have.
        GetFolderName(folder.Wide() + L"/base", static_cast<FolderMode>(8), L"2026-12-04_01-45-30-123");
    });
    EXPECT_EQ(error.GetMessage(), L"Unknown folder mode.");
    EXPECT_THAT(error.GetLocation(), ::testing::HasSubstr(L"Tavrin::Kyt::Common::GetFolderName"));
    // Not even the base folder may exist, which shows the mode is checked before any directory is
    // made.
    EXPECT_FALSE(std::filesystem::exists(folder / "base"));
}
