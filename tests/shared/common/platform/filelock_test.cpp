#include "platform/filelock.h"

#include "platform/filereplace.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <unistd.h>

using namespace Tavrin;
using namespace Tavrin::Platform;

namespace {

FileLock Lock(const std::wstring& path, LockKind kind) {
    std::error_code error;
    auto lock = FileLock::Open(path, kind == LockKind::Exclusive ? FileAccess::ReadWrite : FileAccess::Read,
                               FileDisposition::OpenAlways, kind, error);
    if (!lock) {
        throw std::system_error(error);
    }
    return std::move(*lock);
}

bool LockedByOther(const std::wstring& path, LockKind kind) {
    std::error_code error;
    const auto file = OpenFile(path, FileAccess::Read, FileDisposition::OpenExisting, error);
    return IsLockedByOther(file, kind);
}

} // namespace

// Locks belong to open files, not to processes: two opens in one process exclude each other as two
// processes would.
TEST(FileLockTest, WritersExcludeEveryoneAndReadersOnlyWriters) {
    const TestSupport::TempFolder folder;
    const std::wstring path = folder.Wide("data");
    {
        const auto writer = Lock(path, LockKind::Exclusive);
        EXPECT_TRUE(LockedByOther(path, LockKind::Shared));
        EXPECT_TRUE(LockedByOther(path, LockKind::Exclusive));
    }
    {
        const auto reader = Lock(path, LockKind::Shared);
        EXPECT_FALSE(LockedByOther(path, LockKind::Shared));
        EXPECT_TRUE(LockedByOther(path, LockKind::Exclusive));
    }
    EXPECT_FALSE(LockedByOther(path, LockKind::Exclusive));
}

TEST(FileLockTest, WaiterGetsTheFileThatReplacedTheOneItWaitedFor) {
    const TestSupport::TempFolder folder;
    const std::wstring path = folder.Wide("data");
    TestSupport::WriteTextFile(folder / "data", "old");
    std::optional<FileLock> writer = Lock(path, LockKind::Exclusive);
    std::atomic<bool> started = false;
    std::string seen;
    std::thread reader([&] {
        started = true;
        seen = ReadAll(Lock(path, LockKind::Shared).File());
    });
    while (!started) {
        std::this_thread::yield();
    }
    // Gives the reader time to open the old file and wait for its lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ReplaceFileContent(path, "new", &*writer);
    writer.reset();
    reader.join();
    EXPECT_EQ(seen, "new");
}

// A waiter's status is the file as the holder left it, not as it was when the waiter opened it.
TEST(FileLockTest, StatusIsTheFileAsTheLockFindsIt) {
    const TestSupport::TempFolder folder;
    const std::wstring path = folder.Wide("data");
    TestSupport::WriteTextFile(folder / "data", "old");
    EXPECT_EQ(Lock(path, LockKind::Shared).Status().size, 3U);
    std::optional<FileLock> writer = Lock(path, LockKind::Exclusive);
    EXPECT_TRUE(writer->Status().regular);
    std::atomic<bool> started = false;
    std::uint64_t seen = 0;
    std::thread reader([&] {
        started = true;
        seen = Lock(path, LockKind::Shared).Status().size;
    });
    while (!started) {
        std::this_thread::yield();
    }
    // Gives the reader time to open the file and wait for its lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(::pwrite(writer->File().Get(), "er and longer", 13, 3), 13);
    writer.reset();
    reader.join();
    EXPECT_EQ(seen, 16U);
}

TEST(FileLockTest, OpeningAMissingFileGivesItsError) {
    const TestSupport::TempFolder folder;
    std::error_code error;
    const auto lock = FileLock::Open(folder.Wide("missing"), FileAccess::Read, FileDisposition::OpenExisting,
                                     LockKind::Shared, error);
    EXPECT_FALSE(lock.has_value());
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}
