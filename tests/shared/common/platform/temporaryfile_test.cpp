/*
 * Checks TemporaryFile. Create makes a file named by a prefix and six more characters in a given
 * folder, and Replace renames it over a target while taking the target's permissions. A file that
 * never replaced anything is removed when the object goes away, and creating in a missing folder
 * reports the error without throwing.
 */
#include "platform/temporaryfile.h"

#include "diagnostics/tavrinexception.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Tavrin;
using namespace Tavrin::Platform;

namespace {

std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Throws std::system_error when creation fails, so the tests can use the result directly.
TemporaryFile Create(const TestSupport::TempFolder& folder) {
    std::error_code error;
    auto file = TemporaryFile::Create(folder.Wide(), "TMP", error);
    if (!file) {
        throw std::system_error(error);
    }
    return std::move(*file);
}

void Write(const TemporaryFile& file, const std::string& content) {
    // Writes straight to the descriptor and asserts that the whole content went in one call.
    ASSERT_EQ(::write(file.File().Get(), content.data(), content.size()),
              static_cast<ssize_t>(content.size()));
}

} // namespace

TEST(TemporaryFileTest, TakesTheTargetsPlaceWithItsPermissions) {
    const TestSupport::TempFolder folder;
    TestSupport::WriteTextFile(folder / "target", "old");
    std::filesystem::permissions(folder / "target", std::filesystem::perms(0640));
    {
        TemporaryFile file = Create(folder);
        const std::string name = std::filesystem::path(file.Path()).filename().string();
        EXPECT_EQ(name.substr(0, 3), "TMP");
        // "TMP" followed by six more characters.
        EXPECT_EQ(name.size(), 9U);
        EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{name, "target"}));
        Write(file, "new");
        // The renamed file takes the old target's 0640 mode, and the temporary name disappears
        // from the folder.
        file.Replace(folder.Wide("target"));
    }
    EXPECT_EQ(TestSupport::ReadTextFile(folder / "target"), "new");
    EXPECT_EQ(std::filesystem::status(folder / "target").permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"target"});
}

TEST(TemporaryFileTest, IsRemovedWhenItDoesNotReplaceItsTarget) {
    const TestSupport::TempFolder folder;
    { const TemporaryFile unused = Create(folder); }
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{});

    // A rename over a folder that holds files fails: reported, naming the target, and nothing is left.
    std::filesystem::create_directories(folder / "target" / "inside");
    {
        TemporaryFile file = Create(folder);
        try {
            file.Replace(folder.Wide("target"));
            ADD_FAILURE() << "the rename did not fail";
        } catch (const CTavrinException& error) {
            // The full message carries the target's path.
            EXPECT_NE(error.GetFullMessage().find(folder.Wide("target")), std::wstring::npos);
        }
    }
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"target"});
}

TEST(TemporaryFileTest, NoFileInAMissingFolder) {
    const TestSupport::TempFolder folder;
    std::error_code error;
    EXPECT_FALSE(TemporaryFile::Create(folder.Wide("missing"), "TMP", error).has_value());
    // The reason comes back through error, not as an exception.
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}
