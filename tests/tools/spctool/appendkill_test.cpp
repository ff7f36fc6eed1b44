// spctool append killed at each of its write, truncate, sync, rename and unlink calls in turn (strace's
// fault injection): the next append must succeed, and the spectra and log text already in the file must
// stay as they were.
#include "support/runas.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <signal.h>
#include <string>
#include <sys/stat.h>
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

// The command run under strace, which injects fault (signal=KILL, error=ENOSPC ...) at the nth call of
// syscall.
std::vector<std::string> FaultAt(const std::string& fault, const std::string& syscall, int n,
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
                                    "inject=" + syscall + ":" + fault + ":when=" + std::to_string(n)};
    traced.insert(traced.end(), command.begin(), command.end());
    return traced;
}

// The command run under strace, which kills it at the nth call of syscall.
std::vector<std::string> KilledAt(const std::string& syscall, int n,
                                  const std::vector<std::string>& command) {
    return FaultAt("signal=KILL", syscall, n, command);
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

// A kill keeps the page cache, so only the order of the calls shows what a power cut would leave: the
// journal and the mark are on disk before the first byte of the file changes, and the file is on disk
// before the journal goes.
TEST(AppendOrder, TheJournalIsOnDiskBeforeTheFileChangesAndTheFileBeforeTheJournalGoes) {
    if (!HaveStrace()) {
        GTEST_SKIP() << "strace is not installed or may not trace here";
    }
    const Tavrin::TestSupport::TempFolder folder;
    Prepare(folder / "target.spc", "2", 1);
    const fs::path log = folder.Path().parent_path() / (folder.Path().filename().string() + ".log");
    // LeakSanitizer cannot work under a tracer; in a sanitizer build it would fail the run.
    ASSERT_EQ(
        RunCommand({"strace", "-f", "-qq", "-y", "-o", log.string(), "-E", "ASAN_OPTIONS=detect_leaks=0",
                    "-e", "trace=write,pwrite64,pwritev,fsync,fdatasync,fsetxattr,fremovexattr,unlink",
                    SPCTOOL, "append", "--format", "2", EXAMPLE, (folder / "target.spc").string()}),
        Ended::Normally);
    std::vector<std::string> calls;
    std::ifstream in(log);
    // Lines read "PID CALL(FD<PATH>, ...) = RESULT": the call and the file of its descriptor.
    for (std::string line; std::getline(in, line);) {
        const std::size_t open = line.find('(');
        const std::size_t space = line.rfind(' ', open);
        // unlink names its file by a path in quotes.
        const char delimiter = line.compare(open + 1, 1, "\"") == 0 ? '"' : '<';
        const std::size_t pathStart = line.find(delimiter, open);
        const std::size_t pathEnd = line.find(delimiter == '"' ? '"' : '>', pathStart + 1);
        if (open == std::string::npos || space == std::string::npos || pathEnd == std::string::npos) {
            continue;
        }
        const std::string call = line.substr(space + 1, open - space - 1);
        const std::string path = line.substr(pathStart + 1, pathEnd - pathStart - 1);
        // A journal is made without a name in the folder, and named once it is whole.
        const std::string what = path == (folder / "target.spc").string()         ? "file"
                                 : path == folder.Path().string()                 ? "folder"
                                 : path.starts_with(folder.Path().string() + "/") ? "journal"
                                                                                  : "other";
        calls.push_back(call + " " + what);
    }
    fs::remove(log);
    const auto first = [&](const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    };
    const auto firstChange = std::min(first("pwrite64 file"), first("pwritev file"));
    ASSERT_LT(firstChange, static_cast<std::ptrdiff_t>(calls.size())) << ::testing::PrintToString(calls);
    EXPECT_LT(std::min(first("write journal"), first("pwrite64 journal")), first("fdatasync journal"))
        << ::testing::PrintToString(calls);
    EXPECT_LT(first("fdatasync journal"), firstChange) << ::testing::PrintToString(calls);
    EXPECT_LT(first("fsync folder"), firstChange) << ::testing::PrintToString(calls);
    EXPECT_LT(first("fsetxattr file"), first("fsync file")) << ::testing::PrintToString(calls);
    EXPECT_LT(first("fsync file"), firstChange) << ::testing::PrintToString(calls);
    EXPECT_LT(firstChange, first("fdatasync file")) << ::testing::PrintToString(calls);
    EXPECT_LT(first("fdatasync file"), first("unlink journal")) << ::testing::PrintToString(calls);
    EXPECT_LT(first("unlink journal"), first("fremovexattr file")) << ::testing::PrintToString(calls);
}

// Where the file of an in-place change lies, and who changes it. Other users exist only as ids.
enum class Place { Plain, SymbolicLink, HardLink, OtherOwner, FolderWithoutWriteRight, StickyFolder };

struct Situation {
    fs::path name;   // what the command is given
    fs::path file;   // the file itself
    fs::path second; // another name of it, when it has one
    std::vector<std::string> user;
};

std::vector<std::string> AsUser(uid_t id) {
    const std::string text = std::to_string(id);
    return {"setpriv", "--reuid=" + text, "--regid=" + text, "--clear-groups"};
}

// Lays the file of content out in folder as place asks.
Situation Lay(const fs::path& folder, Place place, const std::string& content) {
    using Tavrin::TestSupport::c_otherUser;
    using Tavrin::TestSupport::c_owner;
    fs::remove_all(folder);
    fs::create_directories(folder / "d");
    ::chmod(folder.c_str(), 0755);
    ::chmod((folder / "d").c_str(), 0755);
    Situation laid{folder / "d" / "target.spc", folder / "d" / "target.spc", {}, {}};
    std::ofstream(laid.file, std::ios::binary) << content;
    switch (place) {
    case Place::Plain:
        break;
    case Place::SymbolicLink:
        laid.name = folder / "link.spc";
        fs::create_symlink("d/target.spc", laid.name);
        break;
    case Place::HardLink:
        laid.second = folder / "second.spc";
        fs::create_hard_link(laid.file, laid.second);
        break;
    case Place::OtherOwner:
        ::chmod((folder / "d").c_str(), 0777);
        ::chown(laid.file.c_str(), c_owner, c_owner);
        ::chmod(laid.file.c_str(), 0666);
        laid.user = AsUser(c_otherUser);
        break;
    case Place::FolderWithoutWriteRight:
        ::chown(laid.file.c_str(), c_owner, c_owner);
        laid.user = AsUser(c_owner);
        break;
    case Place::StickyFolder:
        ::chmod((folder / "d").c_str(), 01777);
        ::chown(laid.file.c_str(), c_owner, c_owner);
        ::chmod(laid.file.c_str(), 0666);
        laid.user = AsUser(c_otherUser);
        break;
    }
    return laid;
}

std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// The number of calls of syscall that command makes.
int CallsOf(const std::string& syscall, const std::vector<std::string>& command, const fs::path& log) {
    std::vector<std::string> traced{
        "strace",          "-f", "-qq", "-o", log.string(), "-E", "ASAN_OPTIONS=detect_leaks=0", "-e",
        "trace=" + syscall};
    RunCommand(Joined(traced, command));
    std::ifstream in(log);
    int calls = 0;
    for (std::string line; std::getline(in, line);) {
        calls += line.find(syscall + "(") != std::string::npos ? 1 : 0;
    }
    return calls;
}

enum class Operation { Append, SafeAppend, Overwrite, LoadAfterKilledAppend };

std::vector<std::string> CommandOf(Operation operation, const fs::path& name) {
    switch (operation) {
    case Operation::Append:
        return {SPCTOOL, "append", "--format", "2", EXAMPLE, name.string()};
    case Operation::SafeAppend:
        return {SPCTOOL, "append", "--safe", "--format", "2", EXAMPLE, name.string()};
    case Operation::Overwrite:
        return {SPCTOOL, "write",      "--format", "1", "--timestamp", "2024-03-06_10-00-00-000",
                EXAMPLE, name.string()};
    case Operation::LoadAfterKilledAppend:
        return {SPCTOOL, "load-all", "--summary", name.string()};
    }
    return {};
}

struct Fault {
    const char* injected;
    std::vector<std::string> syscalls;
};

// Every operation on every kind of place, with a kill, a full disk or an I/O error at every call of the
// syscalls that change files: afterwards, once a load has settled the file, it is the file before or the
// file after the operation, through every name; the file after only when the operation reported success,
// for a failure; and it loads.
TEST(InPlaceFaults, NoFaultAnywhereLeavesAFileOtherThanBeforeOrAfter) {
    if (!HaveStrace() || ::geteuid() != 0 ||
        RunCommand({"setpriv", "--reuid=61001", "true"}) != Ended::Normally) {
        GTEST_SKIP() << "needs strace, root and setpriv";
    }
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "thousands of traced runs of a sanitized spctool outlast the test's time; the release "
                    "build runs them";
#endif
    const Tavrin::TestSupport::TempFolder scratch;
    ::chmod(scratch.Path().c_str(), 0755);
    const fs::path folder = scratch / "place";
    const std::string before = Prepare(scratch / "before.spc", "2", 1);
    const std::vector<std::string> changing{"pwrite64",  "pwritev",   "write",        "ftruncate", "fsync",
                                            "fdatasync", "fsetxattr", "fremovexattr", "unlink",    "rename"};
    const Fault faults[] = {{"signal=KILL", changing},
                            {"error=ENOSPC", {"pwrite64", "pwritev", "write", "ftruncate", "fsetxattr"}},
                            {"error=EIO", {"pwritev", "fsync", "fdatasync", "fremovexattr", "unlink"}}};
    const Place places[] = {Place::Plain,
                            Place::SymbolicLink,
                            Place::HardLink,
                            Place::OtherOwner,
                            Place::FolderWithoutWriteRight,
                            Place::StickyFolder};
    const Operation operations[] = {Operation::Append, Operation::SafeAppend, Operation::Overwrite,
                                    Operation::LoadAfterKilledAppend};
    std::vector<std::string> problems;
    for (const Place place : places) {
        for (const Operation operation : operations) {
            // The file to start from, and the file that the operation makes of it.
            const auto lay = [&] {
                Situation laid = Lay(folder, place, before);
                if (operation == Operation::LoadAfterKilledAppend) {
                    RunCommand(
                        Joined(laid.user, KilledAt("pwritev", 1, CommandOf(Operation::Append, laid.name))));
                }
                return laid;
            };
            Situation laid = lay();
            const std::vector<std::string> command = Joined(laid.user, CommandOf(operation, laid.name));
            const std::vector<std::string> settle =
                Joined(laid.user, CommandOf(Operation::LoadAfterKilledAppend, laid.name));
            if (RunCommand(command) != Ended::Normally || RunCommand(settle) != Ended::Normally) {
                problems.push_back("place " + std::to_string(static_cast<int>(place)) + ", operation " +
                                   std::to_string(static_cast<int>(operation)) + ": fails without a fault");
                continue;
            }
            const std::string after = ReadFile(laid.file);
            for (const Fault& fault : faults) {
                for (const std::string& syscall : fault.syscalls) {
                    const int calls = CallsOf(syscall, Joined(laid.user, CommandOf(operation, lay().name)),
                                              scratch / "calls.log");
                    for (int n = 1; n <= calls; ++n) {
                        const std::string at = "place " + std::to_string(static_cast<int>(place)) +
                                               ", operation " + std::to_string(static_cast<int>(operation)) +
                                               ", " + fault.injected + " at " + syscall + " #" +
                                               std::to_string(n);
                        laid = lay();
                        const Ended ended = RunCommand(FaultAt(fault.injected, syscall, n, command));
                        if (RunCommand(settle) != Ended::Normally) {
                            problems.push_back(at + ": the file does not load");
                            continue;
                        }
                        const std::string now = ReadFile(laid.file);
                        const bool isAfter = now == after && now != before;
                        if (now != before && now != after) {
                            problems.push_back(at + ": the file is neither as before nor as after");
                        } else if (ended == Ended::Failed && isAfter) {
                            problems.push_back(at + ": reported as failed, but done");
                        } else if (ended == Ended::Normally && !isAfter && before != after) {
                            problems.push_back(at + ": reported as done, but not");
                        }
                        if (!laid.second.empty() && ReadFile(laid.second) != now) {
                            problems.push_back(at + ": the other name shows another file");
                        }
                    }
                }
            }
        }
    }
    // Journals that an I/O error kept from being removed stay where they were made; those of the test's
    // users in the lasting temporary folder go with the test.
    for (const auto& entry : fs::directory_iterator("/var/tmp")) {
        struct stat status {};
        if (entry.path().filename().string().starts_with(".quillet-journal-") &&
            ::lstat(entry.path().c_str(), &status) == 0 &&
            (status.st_uid == Tavrin::TestSupport::c_owner ||
             status.st_uid == Tavrin::TestSupport::c_otherUser)) {
            fs::remove(entry.path());
        }
    }
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems: " << ::testing::PrintToString(problems);
}

} // namespace
