#include "platform/interruptedappend.h"

#include "diagnostics/tavrinexception.h"
#include "platform/rollbackjournal.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace Tavrin;
using namespace Tavrin::Platform;

namespace {

std::span<const std::byte> BytesOf(const std::string& text) {
    return std::as_bytes(std::span(text.data(), text.size()));
}

FileLock LockForWriting(const std::wstring& path) {
    std::error_code error;
    auto lock = FileLock::Open(path, FileAccess::ReadWrite, FileDisposition::OpenExisting,
                               LockKind::Exclusive, error);
    EXPECT_TRUE(lock.has_value()) << error.message();
    return std::move(*lock);
}

bool RollBack(const std::wstring& path) {
    FileLock lock = LockForWriting(path);
    return RollBackInterruptedAppend(lock, path);
}

// The journal of a change of "0123456789" that overwrites "34567" and grows the file, left behind as by a
// killed writer, and the file as the change left it.
void InterruptChange(const TestSupport::TempFolder& folder) {
    TestSupport::WriteTextFile(folder / "data", "0123456789");
    const FileLock lock = LockForWriting(folder.Wide("data"));
    const std::string overwritten = "34567";
    const JournalRegion regions[] = {{3, BytesOf(overwritten)}};
    auto journal = RollbackJournal::Begin(lock.File(), folder.Wide("data"), 10, regions);
    ASSERT_TRUE(journal.has_value());
    TestSupport::WriteTextFile(folder / "data", "012ABCDE89 and more");
}

TEST(InterruptedAppend, PutsTheFileBackAndRemovesTheJournal) {
    const TestSupport::TempFolder folder;
    InterruptChange(folder);
    ASSERT_TRUE(std::filesystem::exists(folder / "data-journal"));
    EXPECT_TRUE(HasInterruptedAppend(folder.Wide("data")));
    {
        FileLock lock = LockForWriting(folder.Wide("data"));
        EXPECT_TRUE(RollBackInterruptedAppend(lock, folder.Wide("data")));
        EXPECT_EQ(lock.Status().size, 10U);
    }
    EXPECT_EQ(TestSupport::ReadTextFile(folder / "data"), "0123456789");
    EXPECT_FALSE(std::filesystem::exists(folder / "data-journal"));
    EXPECT_FALSE(HasInterruptedAppend(folder.Wide("data")));
    EXPECT_FALSE(RollBack(folder.Wide("data")));
}

TEST(InterruptedAppend, AJournalCutShortIsRemovedAndTheFileLeftAlone) {
    const TestSupport::TempFolder folder;
    InterruptChange(folder);
    const std::string whole = TestSupport::ReadTextFile(folder / "data-journal");
    for (std::size_t length = 0; length < whole.size(); ++length) {
        TestSupport::WriteTextFile(folder / "data-journal", whole.substr(0, length));
        EXPECT_FALSE(RollBack(folder.Wide("data"))) << length;
        EXPECT_EQ(TestSupport::ReadTextFile(folder / "data"), "012ABCDE89 and more") << length;
        EXPECT_FALSE(std::filesystem::exists(folder / "data-journal")) << length;
    }
    std::string flipped = whole;
    flipped[20] = static_cast<char>(flipped[20] ^ 1);
    TestSupport::WriteTextFile(folder / "data-journal", flipped);
    EXPECT_FALSE(RollBack(folder.Wide("data")));
    EXPECT_EQ(TestSupport::ReadTextFile(folder / "data"), "012ABCDE89 and more");
}

TEST(InterruptedAppend, AJournalOfAnotherFileOfThatNameIsRemoved) {
    const TestSupport::TempFolder folder;
    InterruptChange(folder);
    TestSupport::WriteTextFile(folder / "new", "another file");
    std::filesystem::rename(folder / "new", folder / "data");
    EXPECT_FALSE(RollBack(folder.Wide("data")));
    EXPECT_EQ(TestSupport::ReadTextFile(folder / "data"), "another file");
    EXPECT_FALSE(std::filesystem::exists(folder / "data-journal"));
}

TEST(InterruptedAppend, ASymbolicLinkInTheJournalsPlaceIsNeverFollowed) {
    const TestSupport::TempFolder folder;
    TestSupport::WriteTextFile(folder / "data", "0123456789");
    TestSupport::WriteTextFile(folder / "victim", "keep me");
    std::filesystem::create_symlink("victim", folder / "data-journal");
    {
        const FileLock lock = LockForWriting(folder.Wide("data"));
        const std::string overwritten = "34567";
        const JournalRegion regions[] = {{3, BytesOf(overwritten)}};
        EXPECT_THROW(RollbackJournal::Begin(lock.File(), folder.Wide("data"), 10, regions), CTavrinException);
    }
    EXPECT_EQ(TestSupport::ReadTextFile(folder / "victim"), "keep me");
    EXPECT_FALSE(RollBack(folder.Wide("data")));
    EXPECT_EQ(TestSupport::ReadTextFile(folder / "victim"), "keep me");
    EXPECT_EQ(TestSupport::ReadTextFile(folder / "data"), "0123456789");
    EXPECT_FALSE(std::filesystem::is_symlink(folder / "data-journal"));
}

TEST(InterruptedAppend, TheJournalLiesBesideTheFileThatALinkNames) {
    const TestSupport::TempFolder folder;
    std::filesystem::create_directory(folder / "real");
    TestSupport::WriteTextFile(folder / "real" / "data", "0123456789");
    std::filesystem::create_symlink("real/data", folder / "link");
    {
        const FileLock lock = LockForWriting(folder.Wide("link"));
        const std::string overwritten = "0";
        const JournalRegion regions[] = {{0, BytesOf(overwritten)}};
        ASSERT_TRUE(RollbackJournal::Begin(lock.File(), folder.Wide("link"), 10, regions).has_value());
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "real" / "data-journal"));
    EXPECT_TRUE(HasInterruptedAppend(folder.Wide("real/data")));
    EXPECT_TRUE(RollBack(folder.Wide("real/data")));
}

TEST(InterruptedAppend, AFileWithoutANameGetsNoJournal) {
    const FileDescriptor memory(::memfd_create("journal_test", MFD_CLOEXEC));
    ASSERT_TRUE(memory.IsOpen());
    ASSERT_EQ(::ftruncate(memory.Get(), 10), 0);
    const std::wstring path = L"/proc/self/fd/" + std::to_wstring(memory.Get());
    const std::string overwritten = "0";
    const JournalRegion regions[] = {{0, BytesOf(overwritten)}};
    EXPECT_FALSE(RollbackJournal::Begin(memory, path, 10, regions).has_value());
    EXPECT_FALSE(HasInterruptedAppend(path));
}

} // namespace
