// spctool append killed at each of its write, truncate, sync, rename and unlink calls in turn (strace's
// fault injection): the next append must succeed, and the spectra and log text already in the file must
// stay as they were.
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* c_syscalls[] = {"write",  "pwrite64", "pwritev",   "ftruncate", "fsync",   "fdatasync",
                                      "rename", "renameat", "renameat2", "unlink",    "unlinkat"};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t U32At(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= std::uint32_t{static_cast<unsigned char>(bytes.at(offset + i))} << (8 * i);
    }
    return value;
}

enum class Ended { Normally, Failed, Killed };

Ended RunCommand(const std::vector<std::string>& arguments) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        std::vector<char*> argv;
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        return Ended::Failed;
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
        return Ended::Killed;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Ended::Normally : Ended::Failed;
}

// strace is installed and may trace here (a container may forbid it).
bool HaveStrace() {
    return RunCommand({"strace", "-f", "-qq", "-o", "/dev/null", "true"}) == Ended::Normally;
}

std::vector<std::string> SpctoolAppend(const std::string& format, const fs::path& target) {
    return {SPCTOOL, "append", "--format", format, EXAMPLE, target.string()};
}

// The file that spctool writes from the example and grows by appends, in format.
std::string Prepare(const fs::path& target, const std::string& format, int appends) {
    EXPECT_EQ(RunCommand({SPCTOOL, "write", "--format", format, "--timestamp", "2024-03-05_14-07-00-000",
                          EXAMPLE, target.string()}),
              Ended::Normally);
    for (int i = 0; i < appends; ++i) {
        EXPECT_EQ(RunCommand(SpctoolAppend(format, target)), Ended::Normally);
    }
    return ReadFile(target);
}

// The command run under strace, which kills it at the nth call of syscall.
std::vector<std::string> KilledAt(const std::string& syscall, int n,
                                  const std::vector<std::string>& command) {
    // LeakSanitizer cannot work under a tracer; in a sanitizer build it would fail every run.
    std::vector<std::string> traced{"strace",
                                    "-f",
                                    "-qq",
                                    "-o",
                                    "/dev/null",
                                    "-E",
                                    "ASAN_OPTIONS=detect_leaks=0",
                                    "-e",
                                    "trace=" + syscall,
                                    "-e",
                                    "inject=" + syscall + ":signal=KILL:when=" + std::to_string(n)};
    traced.insert(traced.end(), command.begin(), command.end());
    return traced;
}

struct Growth {
    const char* format;
    int appendsBefore;
};

// Kills command (an append to target, made from before) at every call of each syscall in turn; after each
// kill spctool appends once more, which must give the file of one or of two appends, holding the sub-files
// and the log block of before byte for byte. Returns what went wrong, empty when nothing did.
std::vector<std::string>
KillAtEveryCall(const fs::path& folder, const std::string& format, const std::string& before,
                const std::vector<std::string>& syscalls,
                const std::function<std::vector<std::string>(const fs::path&)>& command) {
    const fs::path target = folder / "target.spc";
    const fs::path reference = folder / "reference.spc";
    std::vector<std::string> grown;
    {
        std::ofstream(reference, std::ios::binary) << before;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(RunCommand(SpctoolAppend(format, reference)), Ended::Normally);
            grown.push_back(ReadFile(reference));
        }
        fs::remove(reference);
    }
    // The old sub-files end where the log block began, or, with own X arrays, where the directory did. A
    // file converted to own X arrays keeps only its Y values in place.
    const std::uint32_t flogoff = U32At(before, 248);
    const bool hadOwnX = (static_cast<unsigned char>(before[0]) & 0x40) != 0;
    const bool converted = format == "1" && !hadOwnX;
    const std::size_t oldStart = converted ? 512 + 4 * std::size_t{U32At(before, 4)} + 32 : 512;
    const std::size_t oldEnd = hadOwnX ? U32At(before, 4) : flogoff;
    const std::string oldSubfiles = before.substr(oldStart, oldEnd - oldStart);
    const std::string logBlock = before.substr(flogoff);

    std::vector<std::string> problems;
    for (const std::string& syscall : syscalls) {
        for (int n = 1;; ++n) {
            const std::string at = syscall + " #" + std::to_string(n);
            std::ofstream(target, std::ios::binary | std::ios::trunc) << before;
            const Ended ended = RunCommand(KilledAt(syscall, n, command(target)));
            if (ended == Ended::Failed) {
                problems.push_back(at + ": the append failed without a kill");
                break;
            }
            if (RunCommand(SpctoolAppend(format, target)) != Ended::Normally) {
                problems.push_back(at + ": the next append failed");
            } else {
                const std::string after = ReadFile(target);
                if (after != grown[0] && after != grown[1]) {
                    problems.push_back(at + ": the file is neither that of one append nor that of two");
                }
                if (after.compare(oldStart, oldSubfiles.size(), oldSubfiles) != 0 ||
                    after.size() < logBlock.size() ||
                    after.compare(after.size() - logBlock.size(), logBlock.size(), logBlock) != 0) {
                    problems.push_back(at + ": earlier spectra or the log block changed");
                }
            }
            for (const auto& entry : fs::directory_iterator(folder)) {
                if (entry.path() != target) {
                    problems.push_back(at + ": left " + entry.path().filename().string());
                    fs::remove(entry.path());
                }
            }
            if (ended == Ended::Normally) {
                break;
            }
        }
    }
    return problems;
}

class AppendKilled : public ::testing::TestWithParam<Growth> {};

TEST_P(AppendKilled, AtAnyCallLosesNothing) {
    if (!HaveStrace()) {
        GTEST_SKIP() << "strace is not installed or may not trace here";
    }
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "hundreds of traced runs of a sanitized spctool outlast the test's time; the release "
                    "build runs them";
#endif
    const std::string format = GetParam().format;
    const Tavrin::TestSupport::TempFolder folder;
    const std::string before = Prepare(folder / "target.spc", format, GetParam().appendsBefore);
    const auto problems =
        KillAtEveryCall(folder.Path(), format, before, {std::begin(c_syscalls), std::end(c_syscalls)},
                        [&](const fs::path& target) { return SpctoolAppend(format, target); });
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

INSTANTIATE_TEST_SUITE_P(Layouts, AppendKilled,
                         ::testing::Values(Growth{"0", 0}, Growth{"2", 2}, Growth{"1", 0}, Growth{"1", 2}),
                         [](const ::testing::TestParamInfo<Growth>& growth) {
                             return std::string("Format") + growth.param.format + "After" +
                                    std::to_string(growth.param.appendsBefore);
                         });

TEST(AppendKilled, AnAppendThatWritesTheMainHeaderFirstIsCaught) {
    if (!HaveStrace()) {
        GTEST_SKIP() << "strace is not installed or may not trace here";
    }
    const Tavrin::TestSupport::TempFolder folder;
    const Tavrin::TestSupport::TempFolder scratch;
    const std::string before = Prepare(folder / "target.spc", "0", 1);
    const fs::path grown = scratch / "grown.spc";
    std::ofstream(grown, std::ios::binary) << before;
    ASSERT_EQ(RunCommand(SpctoolAppend("0", grown)), Ended::Normally);
    const auto problems =
        KillAtEveryCall(folder.Path(), "0", before, {"pwrite64"}, [&](const fs::path& target) {
            return std::vector<std::string>{NAIVE_APPEND, grown.string(), target.string()};
        });
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems.front(), "pwrite64 #2: the next append failed");
}

// A save with the running index killed at every call of each syscall in turn: the next save must succeed,
// the files of earlier saves stay byte for byte, and every file of the name that a save left loads whole.
TEST(SaveKilled, AtAnyCallKeepsEarlierFilesAndLeavesNoPartOfAFile) {
    if (!HaveStrace()) {
        GTEST_SKIP() << "strace is not installed or may not trace here";
    }
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitized spctool makes the traced runs take minutes; the release build runs them";
#endif
    const Tavrin::TestSupport::TempFolder folder;
    const std::vector<std::string> save{SPCTOOL,  "save", "--folder",         folder.Path().string(),
                                        "--name", "S",    "--file-name-mode", "increment",
                                        EXAMPLE};
    ASSERT_EQ(RunCommand(save), Ended::Normally);
    ASSERT_EQ(RunCommand(save), Ended::Normally);
    const std::string first = ReadFile(folder / "S_000000.spc");
    const std::string second = ReadFile(folder / "S_000001.spc");
    ASSERT_FALSE(first.empty());

    std::vector<std::string> problems;
    for (const std::string syscall : {"write", "pwrite64", "fsync", "rename", "unlink", "openat"}) {
        for (int n = 1;; ++n) {
            const std::string at = syscall + " #" + std::to_string(n);
            const Ended ended = RunCommand(KilledAt(syscall, n, save));
            if (ended == Ended::Failed) {
                problems.push_back(at + ": the save failed without a kill");
                break;
            }
            if (RunCommand(save) != Ended::Normally) {
                problems.push_back(at + ": the next save failed");
            }
            if (ReadFile(folder / "S_000000.spc") != first || ReadFile(folder / "S_000001.spc") != second) {
                problems.push_back(at + ": a file of an earlier save changed");
            }
            for (const auto& entry : fs::directory_iterator(folder.Path())) {
                const std::string name = entry.path().filename().string();
                if (name.starts_with("S_") &&
                    RunCommand({SPCTOOL, "load", entry.path().string()}) != Ended::Normally) {
                    problems.push_back(at + ": " + name + " does not load");
                }
                // What the kill left of a save that did not finish goes, and so do the later saves' files.
                if (name != "S_000000.spc" && name != "S_000001.spc" && name != "S.spc_Index.xml") {
                    fs::remove(entry.path());
                }
            }
            if (ended == Ended::Normally) {
                break;
            }
        }
    }
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

} // namespace
