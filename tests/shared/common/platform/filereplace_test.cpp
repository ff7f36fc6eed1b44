/*
 * Tests how ReplaceFileContent chooses between putting a replacement under the file's name and
 * rewriting the existing file in place. MustReplaceInPlace is checked as a pure decision over
 * ReplacementFacts, one changed fact per row. The other tests run real replacements through a
 * symbolic link and on a file with two hard links, and, when run as root, use RunAs to replace
 * files of other users in folders without write access or with the sticky bit. StatusOf and
 * SharedFolder build and inspect those setups.
 */
#include "platform/filereplace.h"

#include "support/runas.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Tavrin;
using namespace Tavrin::Platform;
using Tavrin::TestSupport::c_otherUser;
using Tavrin::TestSupport::c_owner;
using Tavrin::TestSupport::RunAs;

namespace {

// EXPECT rather than ASSERT: a failed stat still returns the zeroed struct, so the caller's
// comparisons fail too.
struct stat StatusOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

// A folder that other users may enter, inside the test's own folder.
std::filesystem::path SharedFolder(const TestSupport::TempFolder& folder, mode_t mode) {
    const auto shared = folder / "shared";
    // The test folder is opened to 0755 so other users can pass through it into the shared folder,
    // whose mode the caller picks.
    std::filesystem::create_directory(shared);
    ::chmod(folder.Path().c_str(), 0755);
    ::chmod(shared.c_str(), mode);
    return shared;
}

TEST(FileReplaceDecision, RenameOnlyWhereItChangesNothingOthersSee) {
    // Baseline where a rename changes nothing others see: one link, the saving user is the owner,
    // the new file would get the same group, and the folder accepts a new entry.
    const ReplacementFacts plain{.exists = true,
                                 .links = 1,
                                 .owner = 1000,
                                 .group = 100,
                                 .user = 1000,
                                 .newFileGroup = 100,
                                 .folderTakesNewEntry = true};
    struct Case {
        const char* what;
        ReplacementFacts facts;
        bool inPlace;
    };
    // Copies the baseline and applies one change, so each row differs from it in a single fact.
    auto with = [&](auto change) {
        ReplacementFacts facts = plain;
        change(facts);
        return facts;
    };
    const Case cases[] = {
        {"own file, writable folder", plain, false},
        {"no file yet", with([](auto& f) {
             // With no file there is nothing to rewrite in place; the folder flag is cleared too,
             // so existence decides over it.
             f.exists = false;
             f.folderTakesNewEntry = false;
         }),
         false},
        {"two names", with([](auto& f) { f.links = 2; }), true},
        {"another owner", with([](auto& f) { f.owner = 1001; }), true},
        {"root saving a user's file", with([](auto& f) { f.user = 0; }), true},
        {"another group", with([](auto& f) { f.newFileGroup = 50; }), true},
        {"folder takes no new entry", with([](auto& f) { f.folderTakesNewEntry = false; }), true},
    };
    for (const Case& c : cases) {
        // Only the baseline and the missing-file row expect false; every other changed fact forces
        // an in-place rewrite.
        EXPECT_EQ(MustReplaceInPlace(c.facts), c.inPlace) << c.what;
    }
}

TEST(FileReplace, ASymbolicLinkStaysALinkAndTheFileItNamesGetsTheContent) {
    const TestSupport::TempFolder folder;
    std::filesystem::create_directory(folder / "data");
    TestSupport::WriteTextFile(folder / "data" / "file", "old content");
    std::filesystem::create_symlink("data/file", folder / "link");
    ReplaceFileContent(folder.Wide("link"), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link"));
    EXPECT_EQ(TestSupport::ReadTextFile(folder / "data" / "file"), "new");
    // One entry in the data folder means no helper file was left beside the file the link names.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "data"), {}), 1);
}

TEST(FileReplace, AFileWithSeveralNamesKeepsThemAll) {
    const TestSupport::TempFolder folder;
    TestSupport::WriteTextFile(folder / "first", "old content");
    std::filesystem::create_hard_link(folder / "first", folder / "second");
    const ino_t inode = StatusOf(folder / "first").st_ino;
    ReplaceFileContent(folder.Wide("first"), "new");
    EXPECT_EQ(TestSupport::ReadTextFile(folder / "second"), "new");
    // An unchanged inode and a link count of 2 show the file was rewritten in place rather than
    // replaced by a new file.
    EXPECT_EQ(StatusOf(folder / "first").st_ino, inode);
    EXPECT_EQ(StatusOf(folder / "first").st_nlink, 2U);
}

TEST(FileReplace, AWritableFileInAFolderWithoutWriteAccessIsRewrittenInPlace) {
    // chown to another user needs root, so the test is skipped otherwise.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make files of other users";
    }
    const TestSupport::TempFolder folder;
    // The folder is root's with mode 0755, so c_owner may write the file but not add entries
    // beside it.
    const auto shared = SharedFolder(folder, 0755);
    TestSupport::WriteTextFile(shared / "file", "old content");
    ASSERT_EQ(::chown((shared / "file").c_str(), c_owner, c_owner), 0);
    EXPECT_TRUE(RunAs(c_owner, [&] { ReplaceFileContent(FromSystemPath(shared / "file"), "new"); }));
    EXPECT_EQ(TestSupport::ReadTextFile(shared / "file"), "new");
    EXPECT_EQ(StatusOf(shared / "file").st_uid, c_owner);
    // A single entry in the folder shows no helper file was created or left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared), {}), 1);
}

TEST(FileReplace, AnotherUsersFileInAStickyFolderKeepsItsOwner) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make files of other users";
    }
    const TestSupport::TempFolder folder;
    // Mode 01777 lets anyone add entries, but the sticky bit keeps c_otherUser from renaming over
    // c_owner's file; mode 0666 still lets it write.
    const auto shared = SharedFolder(folder, 01777);
    TestSupport::WriteTextFile(shared / "file", "old content");
    ASSERT_EQ(::chown((shared / "file").c_str(), c_owner, c_owner), 0);
    ASSERT_EQ(::chmod((shared / "file").c_str(), 0666), 0);
    EXPECT_TRUE(RunAs(c_otherUser, [&] { ReplaceFileContent(FromSystemPath(shared / "file"), "new"); }));
    EXPECT_EQ(TestSupport::ReadTextFile(shared / "file"), "new");
    EXPECT_EQ(StatusOf(shared / "file").st_uid, c_owner);
    // Owner and permission bits are both unchanged, which a new file made by c_otherUser would not
    // give.
    EXPECT_EQ(StatusOf(shared / "file").st_mode & 07777, 0666U);
}

TEST(FileReplace, ANewFileInAFolderWithoutWriteAccessIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make files of other users";
    }
    const TestSupport::TempFolder folder;
    const auto shared = SharedFolder(folder, 0755);
    // With no file to rewrite and no right to add an entry, the replacement fails: RunAs reports
    // false and no file appears.
    EXPECT_FALSE(RunAs(c_owner, [&] { ReplaceFileContent(FromSystemPath(shared / "file"), "new"); }));
    EXPECT_FALSE(std::filesystem::exists(shared / "file"));
}

} // namespace
