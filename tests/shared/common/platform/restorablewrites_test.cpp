#include "platform/restorablewrites.h"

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

// Writes the regions in a child process whose files may not grow beyond limit bytes; true when it
// raised CTavrinException.
bool RaisedUnderLimit(const std::wstring& path, std::span<const FileRegion> regions, rlim_t limit) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{limit, limit};
        int code = 2;
        std::error_code error;
        const FileDescriptor file =
            OpenFile(path, FileAccess::ReadWrite, FileDisposition::OpenExisting, error);
        if (!error && ::setrlimit(RLIMIT_FSIZE, &size) == 0) {
            try {
                WriteRegionsRestorably(file, path, regions);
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
    const std::string tail = "abcdef";
    const std::string head = "XY";
    const std::string overlap = "Z";
    const FileRegion regions[] = {{8, BytesOf(tail)}, {0, BytesOf(head)}, {1, BytesOf(overlap)}};
    std::error_code error;
    const FileDescriptor file =
        OpenFile(folder.Wide("data"), FileAccess::ReadWrite, FileDisposition::OpenExisting, error);
    WriteRegionsRestorably(file, folder.Wide("data"), regions);
    EXPECT_EQ(TestSupport::ReadTextFile(folder / "data"), "XZ234567abcdef");
}

// The first region overwrites bytes inside the file and succeeds; the second one grows the file and fails
// part-way at every limit: the overwritten bytes come back and the file keeps its length.
TEST(RestorableWritesTest, AFailingWritePutsBackEveryRegionWrittenBeforeIt) {
    const TestSupport::TempFolder folder;
    const std::string original = "0123456789";
    const std::string inside = "abcd";
    const std::string beyond = "efghijkl";
    const FileRegion regions[] = {{6, BytesOf(inside)}, {10, BytesOf(beyond)}};
    for (rlim_t limit = original.size(); limit < original.size() + beyond.size(); ++limit) {
        TestSupport::WriteTextFile(folder / "data", original);
        EXPECT_TRUE(RaisedUnderLimit(folder.Wide("data"), regions, limit)) << limit;
        EXPECT_EQ(TestSupport::ReadTextFile(folder / "data"), original) << limit;
    }
}
