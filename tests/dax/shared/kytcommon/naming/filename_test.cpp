/*
 * Tests GetFileName and GetNextIndex, which build a save's file name from a base name, a mode and
 * a timestamp string. In increment mode they number the name with a running index kept in an XML
 * file beside it. Taking an index reads the largest NextIndex over the main index file and its
 * numbered alternatives, then writes the next value back. When the files are read-only, that write
 * goes to a new alternative. Damaged files read as zero, an unreadable file or a pipe raises, and
 * processes taking indices together each get distinct ones.
 */
#include "filename.h"

#include "platform/unicode.h"
#include "runningindex.h"
#include "support/raised.h"
#include "support/tempfolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Tavrin;
using namespace Tavrin::Kyt::Common;
using Tavrin::TestSupport::Raised;
using ::testing::HasSubstr;

namespace {

// One stamp with milliseconds; the timestamp modes keep or drop that last part.
constexpr const wchar_t* c_stamp = L"2026-12-04_01-45-30-123";

class FileNameTest : public ::testing::Test {
protected:
    // Take passes true and uses up an index, writing the next one back. Latest passes false and
    // only gives the name of the last index taken.
    std::wstring Take(const std::wstring& name = L"Sample.spc") {
        return GetFileName(name, FileNameModeIncrement, c_stamp, m_folder.Wide(), true);
    }
    std::wstring Latest(const std::wstring& name = L"Sample.spc") {
        return GetFileName(name, FileNameModeIncrement, c_stamp, m_folder.Wide(), false);
    }
    // Writes an index file holding only the NextIndex element with the given text, which need not
    // be a number.
    void WriteIndex(const std::string& file, const std::string& index) {
        TestSupport::WriteTextFile(m_folder / file,
                                   "<?xml version=\"1.0\"?>\n<NextIndex>" + index + "</NextIndex>\n");
    }

    TestSupport::TempFolder m_folder;
};

} // namespace

TEST_F(FileNameTest, ModesWithoutIndex) {
    const struct {
        FileNameMode mode;
        const wchar_t* expected;
    } cases[] = {
        {FileNameModeName, L"Sample.spc"},
        {FileNameModeTimestamp, L"2026-12-04_01-45-30_Sample.spc"},
        {FileNameModeTimestampMilliseconds, L"2026-12-04_01-45-30-123_Sample.spc"},
        {FileNameModeSpectrumTimestamp, L"2026-12-04_01-45-30_Sample.spc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFileName(L"Sample.spc", c.mode, c_stamp, m_folder.Wide(), true), c.expected);
    }
    // These modes make no index file, even though true is passed.
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.Path()));
}

TEST_F(FileNameTest, UnknownModeRaises) {
    // A value past the named modes raises, with GetFileName as the location.
    const auto error =
        Raised([&] { GetFileName(L"Sample.spc", static_cast<FileNameMode>(5), c_stamp, L"", true); });
    EXPECT_EQ(error.GetMessage(), L"Unknown file name mode.");
    EXPECT_THAT(error.GetLocation(), HasSubstr(L"Tavrin::Kyt::Common::GetFileName"));
}

TEST_F(FileNameTest, RunningIndexStartsAtZeroAndIsKeptInTheIndexFile) {
    // With no index file, Latest gives the base name unchanged, since no index has been taken.
    EXPECT_EQ(Latest(), L"Sample.spc");
    EXPECT_EQ(Take(), L"Sample_000000.spc");
    // The index file is named from the whole base name plus _Index.xml and starts with a UTF-8
    // byte order mark before the declaration.
    const std::string document = TestSupport::ReadTextFile(m_folder / "Sample.spc_Index.xml");
    EXPECT_EQ(document.rfind("\xEF\xBB\xBF<?xml", 0), 0U);
    EXPECT_THAT(document, HasSubstr("<NextIndex>1</NextIndex>"));
    EXPECT_EQ(Latest(), L"Sample_000000.spc");
    EXPECT_EQ(Take(), L"Sample_000001.spc");
    EXPECT_EQ(Latest(), L"Sample_000001.spc");
    // The index goes before the last extension, or at the end of a name without one. Each base
    // name has its own counter from 0.
    EXPECT_EQ(Take(L"Raw"), L"Raw_000000");
    EXPECT_EQ(Take(L"a.b.spc"), L"a.b_000000.spc");
}

TEST_F(FileNameTest, IndexIsAtLeastSixDigits) {
    // An index wider than six digits is written in full, not cut.
    WriteIndex("Sample.spc_Index.xml", "1234567");
    EXPECT_EQ(Take(), L"Sample_1234567.spc");
}

TEST_F(FileNameTest, LargestIndexOfAllIndexFilesWins) {
    WriteIndex("Sample.spc_Index.xml", "5");
    WriteIndex("Sample.spc_Index000001.xml", "9");
    std::wstring indexPath;
    // indexPath receives the file the next update goes to: here the writable main file, though the
    // largest value, 9, came from the alternative.
    EXPECT_EQ(GetNextIndex(L"Sample.spc", m_folder.Wide(), indexPath), 9);
    EXPECT_EQ(indexPath, m_folder.Wide("Sample.spc_Index.xml"));
    EXPECT_EQ(Take(), L"Sample_000009.spc");
    EXPECT_THAT(TestSupport::ReadTextFile(m_folder / "Sample.spc_Index.xml"),
                HasSubstr("<NextIndex>10</NextIndex>"));
}

TEST_F(FileNameTest, ReadOnlyIndexFileSendsTheUpdateToAnAlternative) {
    WriteIndex("Sample.spc_Index.xml", "5");
    TestSupport::MakeReadOnly(m_folder / "Sample.spc_Index.xml");
    WriteIndex("Sample.spc_Index000001.xml", "3");
    TestSupport::MakeReadOnly(m_folder / "Sample.spc_Index000001.xml");
    std::wstring indexPath;
    // Both read-only files are read for the largest value, 5, and the update is sent to the next
    // alternative, 000002.
    EXPECT_EQ(GetNextIndex(L"Sample.spc", m_folder.Wide(), indexPath), 5);
    EXPECT_EQ(indexPath, m_folder.Wide("Sample.spc_Index000002.xml"));

    EXPECT_EQ(Take(), L"Sample_000005.spc");
    EXPECT_THAT(TestSupport::ReadTextFile(m_folder / "Sample.spc_Index000002.xml"),
                HasSubstr("<NextIndex>6</NextIndex>"));
    EXPECT_EQ(Take(), L"Sample_000006.spc");
    // The second take read 6 from the alternative, while the read-only main file still holds 5.
    EXPECT_THAT(TestSupport::ReadTextFile(m_folder / "Sample.spc_Index.xml"),
                HasSubstr("<NextIndex>5</NextIndex>"));
}

TEST_F(FileNameTest, AlternativesEndAtTheirLimit) {
    WriteIndex("Sample.spc_Index.xml", "1");
    TestSupport::MakeReadOnly(m_folder / "Sample.spc_Index.xml");
    // Fills the main file and alternatives 1 to c_IndexFileLimit - 1 with read-only files, leaving
    // nowhere to write, so the take fails its check on the limit.
    for (int i = 1; i < c_IndexFileLimit; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Sample.spc_Index%06d.xml", i);
        WriteIndex(name, "1");
        TestSupport::MakeReadOnly(m_folder / name);
    }
    const auto error = Raised([&] { Take(); });
    EXPECT_THAT(error.GetFullMessage(), HasSubstr(L"'i < c_IndexFileLimit'"));
    EXPECT_THAT(error.GetLocation(), HasSubstr(L"Tavrin::Kyt::Common::GetNextIndex"));
}

TEST_F(FileNameTest, DamagedIndexFiles) {
    WriteIndex("Sample.spc_Index.xml", "many");
    // A non-number reads as index 0, and the take still succeeds and writes the file anew.
    EXPECT_EQ(Take(), L"Sample_000000.spc");

    TestSupport::WriteTextFile(m_folder / "Sample.spc_Index.xml", "");
    EXPECT_EQ(Take(), L"Sample_000000.spc");

    // Cut short: read as 0 and noted on the error log; the save takes the index and writes the file anew.
    TestSupport::WriteTextFile(m_folder / "Sample.spc_Index.xml", "<NextIndex>4");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Take(), L"Sample_000000.spc");
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                HasSubstr("Sample.spc_Index.xml is damaged and read as index 0: unexpected end of input"));
    EXPECT_THAT(TestSupport::ReadTextFile(m_folder / "Sample.spc_Index.xml"),
                HasSubstr("<NextIndex>1</NextIndex>"));

    // The next index after the largest 32-bit int cannot be stored, so the take raises instead.
    WriteIndex("Sample.spc_Index.xml", "2147483647");
    EXPECT_THAT(Raised([&] { Take(); }).GetFullMessage(), HasSubstr(L"largest value"));
}

// A socket is a file that nobody, root included, can open.
TEST_F(FileNameTest, UnreadableIndexFileFailsTheCheck) {
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketFd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (m_folder / "Sample.spc_Index.xml").string();
    ASSERT_LT(path.size(), sizeof address.sun_path);
    // The size check above and the +1 copy make the path fit sun_path with its terminating zero.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // The socket is closed only after the take, so it stands at the index path while the take
    // runs.
    const auto error = Raised([&] { Take(); });
    ::close(socketFd);
    EXPECT_THAT(error.GetFullMessage(), HasSubstr(L"'indexFileReadable'"));
    EXPECT_THAT(error.GetLocation(), HasSubstr(L"Tavrin::Kyt::Common::GetNextIndex"));
}

TEST_F(FileNameTest, PipeInPlaceOfTheIndexFileRaisesInsteadOfWaiting) {
    // Both the reading path and the taking path raise with one result instead of blocking on the
    // pipe.
    ASSERT_EQ(::mkfifo((m_folder / "Sample.spc_Index.xml").c_str(), 0666), 0);
    EXPECT_EQ(Raised([&] { Latest(); }).GetHResult(), MakeHResult(0x80070084));
    EXPECT_EQ(Raised([&] { Take(); }).GetHResult(), MakeHResult(0x80070084));
}

// Processes that take indices for one name at once each get their own.
TEST_F(FileNameTest, ProcessesTakingIndicesAtOnceNeverShareOne) {
    // 4 processes taking 25 each must together receive indices 0 to 99, each once.
    constexpr int c_processes = 4;
    constexpr int c_perProcess = 25;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < c_processes; ++p) {
        // After fork each child has its own memory, so only the folder is shared between them.
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        // A child reports through its exit status, not the test framework. _exit ends it without
        // returning into the test, where it would fork again or run the fixture's cleanup.
        if (child == 0) {
            ::close(pipeFds[0]);
            int status = 0;
            try {
                for (int i = 0; i < c_perProcess; ++i) {
                    const std::string line = Platform::ToUtf8(Take()) + "\n";
                    // Each name is one short write of a whole line, small enough to be atomic on a
                    // pipe, so lines from different children do not mix; status 2 marks a short
                    // write.
                    if (::write(pipeFds[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
                        status = 2;
                    }
                }
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        children.push_back(child);
    }
    ::close(pipeFds[1]);
    std::string output;
    char buffer[4096];
    // The parent closed its write end first, so read returns 0 only once every child has closed
    // its own.
    for (ssize_t count; (count = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(pipeFds[0]);
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Each child must exit normally with status 0: 1 means a take raised, 2 a short write.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::set<std::string> names;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(names.insert(line).second) << "taken twice: " << line;
    }
    std::set<std::string> expected;
    for (int i = 0; i < c_processes * c_perProcess; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Sample_%06d.spc", i);
        expected.insert(name);
    }
    // The names must be exactly 000000 to 000099, so no index was skipped, and the index file must
    // end at 100.
    EXPECT_EQ(names, expected);
    EXPECT_THAT(TestSupport::ReadTextFile(m_folder / "Sample.spc_Index.xml"),
                HasSubstr("<NextIndex>" + std::to_string(c_processes * c_perProcess) + "</NextIndex>"));
}
