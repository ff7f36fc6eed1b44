#include "platform/restorablewrites.h"

#include "platform/filelock.h"

#include "diagnostics/tavrinexception.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Tavrin;
using namespace Tavrin::Platform;

namespace {

std::span<const std::byte> BytesOf(const std::string& text) {
    return std::as_bytes(std::span(text.data(), text.size()));
}

std::optional<FileLock> LockForWriting(const std::wstring& path) {
    std::error_code error;
    return FileLock::Open(path, FileAccess::ReadWrite, FileDisposition::OpenExisting, LockKind::Exclusive,
                          error);
}

// Writes the regions into the file of size bytes in a child process whose files may not grow beyond
// limit bytes; true when it raised CTavrinException.
bool RaisedUnderLimit(const std::wstring& path, std::uint64_t size, std::span<const FileRegion> regions,
                      rlim_t limit) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit fileSizeLimit{limit, limit};
        int code = 2;
        const auto lock = LockForWriting(path);
        if (lock && ::setrlimit(RLIMIT_FSIZE, &fileSizeLimit) == 0) {
            try {
                WriteRegionsRestorably(*lock, size, regions);
                code = 0;
            } catch (const CTavrinException&) {
                code = 1;
            }
        }
        ::_exit(code);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

} // namespace

TEST(RestorableWritesTest, WritesEveryRegionInOrder) {
    const TestSupport::TempFolder folder;
    TestSupport::WriteTextFile(folder / "data", "0123456789");
    const std::string original = "0123456789";
    const std::string tail = "abc";
    const std::string more = "def";
    const std::string head = "XY";
    const std::string overlap = "Z";
    const FileRegion regions[] = {{8, {BytesOf(tail), BytesOf(more)}, BytesOf(original).subspan(8)},
                                  {0, {BytesOf(head)}, BytesOf(original).first(2)},
                                  {1, {BytesOf(overlap)}, BytesOf(original).subspan(1, 1)}};
    const auto lock = LockForWriting(folder.Wide("data"));
    ASSERT_TRUE(lock.has_value());
    WriteRegionsRestorably(*lock, original.size(), regions);
    EXPECT_EQ(TestSupport::ReadTextFile(folder / "data"), "XZ234567abcdef");

    // Present bytes of another length than the region's part within the file are refused unwritten.
    const FileRegion wrong[] = {{8, {BytesOf(tail), BytesOf(more)}, BytesOf(original).subspan(7)}};
    EXPECT_THROW(WriteRegionsRestorably(*lock, original.size(), wrong), CTavrinException);
    EXPECT_EQ(TestSupport::ReadTextFile(folder / "data"), "XZ234567abcdef");
}

// The first region overwrites bytes inside the file and succeeds; the second one grows the file and fails
// part-way at every limit: the overwritten bytes come back and the file keeps its length.
TEST(RestorableWritesTest, AFailingWritePutsBackEveryRegionWrittenBeforeIt) {
    const TestSupport::TempFolder folder;
    const std::string original = "0123456789";
    const std::string inside = "abcd";
    const std::string beyond = "efgh";
    const std::string further = "ijkl";
    const FileRegion regions[] = {{6, {BytesOf(inside)}, BytesOf(original).subspan(6)},
                                  {10, {BytesOf(beyond), BytesOf(further)}, {}}};
    for (rlim_t limit = original.size(); limit < original.size() + beyond.size() + further.size(); ++limit) {
        TestSupport::WriteTextFile(folder / "data", original);
        EXPECT_TRUE(RaisedUnderLimit(folder.Wide("data"), original.size(), regions, limit)) << limit;
        EXPECT_EQ(TestSupport::ReadTextFile(folder / "data"), original) << limit;
    }
}
