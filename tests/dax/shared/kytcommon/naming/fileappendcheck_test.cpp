/*
 * Tests CanAppendToFile, which tells whether an existing file may be added to. A missing file
 * always may. A file at or above the size threshold may not, and neither may a read-only one
 * unless its name ends in .cpf in any letter case. Locks held through other opens do not count.
 * The check changes neither size nor write time, and a named pipe in the file's place is refused
 * without blocking.
 */
#include "fileappendcheck.h"

#include "platform/filelock.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Tavrin;
using namespace Tavrin::Kyt::Common;

namespace {

class FileAppendCheckTest : public ::testing::Test {
protected:
    // A file of that size, sparse, so that large sizes cost nothing.
    std::wstring FileOfSize(const std::string& name, std::uintmax_t size) {
        TestSupport::WriteTextFile(m_folder / name, "");
        std::filesystem::resize_file(m_folder / name, size);
        return m_folder.Wide(name);
    }

    Platform::FileLock Lock(const std::wstring& path, Platform::LockKind kind) {
        std::error_code error;
        // An exclusive lock is opened read-write, a shared one read-only.
        auto lock =
            Platform::FileLock::Open(path,
                                     kind == Platform::LockKind::Exclusive ? Platform::FileAccess::ReadWrite
                                                                           : Platform::FileAccess::Read,
                                     Platform::FileDisposition::OpenExisting, kind, error);
        EXPECT_TRUE(lock.has_value());
        return std::move(*lock);
    }

    TestSupport::TempFolder m_folder;
};

} // namespace

TEST_F(FileAppendCheckTest, MissingFileCanAlwaysBeWritten) {
    EXPECT_TRUE(CanAppendToFile(m_folder.Wide("missing.spc"), 0));
    EXPECT_TRUE(CanAppendToFile(m_folder.Wide("missing.spc"), -1));
}

TEST_F(FileAppendCheckTest, SizeLimitIsClamped) {
    const struct {
        std::uintmax_t size;
        std::int64_t limit;
        bool expected;
    } cases[] = {
        {99'999, 50'000, true},   {100'000, 50'000, false},       {9'999'999, -1, true},
        {10'000'000, -1, false},  {19'999'999, 50'000'000, true}, {20'000'000, 50'000'000, false},
        {500'000, 500'001, true}, {500'001, 500'001, false},
    };
    // The threshold each limit turns into: 50,000 is raised to 100,000, -1 means 10,000,000,
    // 50,000,000 is cut to 20,000,000 and 500,001 is used as given. A file exactly at the
    // threshold is refused.
    for (const auto& c : cases) {
        EXPECT_EQ(CanAppendToFile(FileOfSize("data.spc", c.size), c.limit), c.expected)
            << c.size << " with limit " << c.limit;
    }
}

TEST_F(FileAppendCheckTest, ReadOnlyFileIsRefusedUnlessItIsACpfFile) {
    // data.Cpf shows that case is ignored, and data.cpf.spc shows that only the last extension
    // counts.
    for (const char* name : {"data.spc", "data.cpf", "data.Cpf", "data.cpf.spc"}) {
        TestSupport::WriteTextFile(m_folder / name, "x");
        TestSupport::MakeReadOnly(m_folder / name);
    }
    EXPECT_FALSE(CanAppendToFile(m_folder.Wide("data.spc"), -1));
    EXPECT_TRUE(CanAppendToFile(m_folder.Wide("data.cpf"), -1));
    EXPECT_TRUE(CanAppendToFile(m_folder.Wide("data.Cpf"), -1));
    EXPECT_FALSE(CanAppendToFile(m_folder.Wide("data.cpf.spc"), -1));
    // A .cpf file is still held to the size limit: 100,000 bytes with limit 0 is refused.
    EXPECT_FALSE(CanAppendToFile(FileOfSize("big.cpf", 100'000), 0));
}

// An open-file-description lock held through another open file is what another process's lock is: a save
// waits for it instead of moving on to another file.
TEST_F(FileAppendCheckTest, LocksOfOtherWritersAndReadersDoNotCount) {
    const std::wstring path = FileOfSize("data.spc", 10);
    for (const auto kind : {Platform::LockKind::Exclusive, Platform::LockKind::Shared}) {
        // The other lock is held for the whole iteration and released when other goes out of
        // scope.
        const auto other = Lock(path, kind);
        EXPECT_TRUE(CanAppendToFile(path, -1));
    }
}

TEST_F(FileAppendCheckTest, TestLeavesTheFileAsItWas) {
    const std::wstring path = FileOfSize("data.spc", 10);
    // Unchanged size and write time show that the check does not write to the file.
    const auto before = std::filesystem::last_write_time(m_folder / "data.spc");
    EXPECT_TRUE(CanAppendToFile(path, -1));
    EXPECT_EQ(std::filesystem::file_size(m_folder / "data.spc"), 10U);
    EXPECT_EQ(std::filesystem::last_write_time(m_folder / "data.spc"), before);
}

TEST_F(FileAppendCheckTest, PipeInTheFilesPlaceIsRefusedWithoutWaiting) {
    // Opening a named pipe for writing with no reader can block, so getting a result shows that
    // the check does not wait on it.
    ASSERT_EQ(::mkfifo((m_folder / "data.spc").c_str(), 0666), 0);
    EXPECT_FALSE(CanAppendToFile(m_folder.Wide("data.spc"), -1));
}
