/*
 * Tests TargetOf, which turns a wide path into a FileTarget holding the name as given, the path in
 * system form and the path reached by following symbolic links. It also checks that a FileLock
 * keeps the target it resolved when it opened, even after the link is changed.
 */
#include "platform/filetarget.h"

#include "platform/filelock.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

using namespace Tavrin;
using namespace Tavrin::Platform;
namespace fs = std::filesystem;

TEST(FileTarget, FollowsLinksToTheFileTheyName) {
    const TestSupport::TempFolder folder;
    fs::create_directory(folder / "inner");
    TestSupport::WriteTextFile(folder / "inner" / "data", "x");
    fs::create_symlink("inner/data", folder / "relative");
    fs::create_symlink("data", folder / "inner" / "beside");
    // The chain is an absolute link to a relative link, so resolving it takes two steps from two
    // folders.
    fs::create_symlink(folder / "inner" / "beside", folder / "chain");
    fs::create_symlink("missing", folder / "dangling");
    // A link that names itself cannot be resolved; the expected result is the link's own path.
    fs::create_symlink("loop", folder / "loop");
    const struct {
        const char* name;
        fs::path resolved;
    } cases[] = {
        {"inner/data", folder / "inner" / "data"},
        {"relative", folder / "inner" / "data"},
        // A relative link inside a link's folder counts from that folder, not from the first one.
        {"chain", folder / "inner" / "data"},
        // A file not made yet is made where the link points.
        {"dangling", folder / "missing"},
        {"new", folder / "new"},
        {"loop", folder / "loop"},
    };
    for (const auto& test : cases) {
        const FileTarget target = TargetOf(folder.Wide(test.name));
        EXPECT_EQ(target.name, folder.Wide(test.name)) << test.name;
        EXPECT_EQ(target.path, folder / test.name) << test.name;
        // Only the normalized form of the resolved path is compared, so any redundant segments it
        // carries do not matter.
        EXPECT_EQ(target.resolved.lexically_normal(), test.resolved) << test.name;
    }
}

TEST(FileTarget, TheLockKeepsTheFileItOpenedWhenTheLinkMoves) {
    const TestSupport::TempFolder folder;
    TestSupport::WriteTextFile(folder / "first", "1");
    TestSupport::WriteTextFile(folder / "second", "2");
    fs::create_symlink("first", folder / "link");
    std::error_code error;
    const auto lock = FileLock::Open(folder.Wide("link"), FileAccess::ReadWrite,
                                     FileDisposition::OpenExisting, LockKind::Exclusive, error);
    ASSERT_TRUE(lock.has_value()) << error.message();
    // Pointing the link at another file after the lock is open must not change the target the lock
    // reports.
    fs::remove(folder / "link");
    fs::create_symlink("second", folder / "link");
    EXPECT_EQ(lock->Target().name, folder.Wide("link"));
    EXPECT_EQ(lock->Target().resolved, folder / "first");
}
