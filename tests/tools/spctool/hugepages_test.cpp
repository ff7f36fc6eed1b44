// spctool starts once, also for loads of large files, whose huge pages the load asks for itself: strace's
// trace shows one execve, with the environment as it was given.
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

void PutU32(std::string& bytes, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

void PutFloat(std::string& bytes, std::size_t offset, float value) {
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(bytes, offset, bits);
}

// An SPC file of subfiles sub-files of 1024 float points over one X array, laid out by hand.
void WriteSpcFile(const fs::path& path, std::uint32_t subfiles) {
    constexpr std::uint32_t c_points = 1024;
    std::string header(512, '\0');
    header[0] = static_cast<char>(0x94); // common X values, several sub-files, ordered
    header[1] = 0x4B;
    header[3] = static_cast<char>(0x80); // float Y
    PutU32(header, 4, c_points);
    PutU32(header, 24, subfiles);
    header[28] = 3; // nanometres
    header[29] = 4; // counts
    PutU32(header, 32, 0x7E832B87);
    std::ofstream out(path, std::ios::binary);
    out << header;
    std::string x(4 * c_points, '\0');
    for (std::uint32_t i = 0; i < c_points; ++i) {
        PutFloat(x, 4 * i, 850.0F + 0.5F * static_cast<float>(i));
    }
    out << x;
    std::string subfile(32 + 4 * c_points, '\0');
    subfile[1] = static_cast<char>(0x80);
    for (std::uint32_t s = 0; s < subfiles; ++s) {
        subfile[2] = static_cast<char>(s & 0xFF);
        subfile[3] = static_cast<char>((s >> 8) & 0xFF);
        for (std::uint32_t i = 0; i < c_points; ++i) {
            PutFloat(subfile, 32 + 4 * i, static_cast<float>(s + i));
        }
        out << subfile;
    }
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// spctool load-all --summary of file under strace, with environment as its whole environment; the trace of
// its execve calls (with their environments) goes to trace, the summary to output. True when all ended well.
bool TracedLoadAll(const fs::path& file, const std::vector<std::string>& environment, const fs::path& trace,
                   const fs::path& output) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        const std::vector<std::string> arguments{
            "strace",       "-f", "-qq",          "-v",    "-s",       "400",       "-e",
            "trace=execve", "-o", trace.string(), SPCTOOL, "load-all", "--summary", file.string()};
        std::vector<char*> argv;
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const auto& entry : environment) {
            envp.push_back(const_cast<char*>(entry.c_str()));
        }
        envp.push_back(nullptr);
        ::execvpe("strace", argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The environments of the successful execve calls in a trace, in order.
std::vector<std::string> Starts(const std::string& trace) {
    std::vector<std::string> starts;
    const std::regex call(R"(execve\("[^"]*", \[[^\]]*\], \[([^\]]*)\]\) = 0)");
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), call); it != std::sregex_iterator();
         ++it) {
        starts.push_back((*it)[1]);
    }
    return starts;
}

TEST(HugePages, LargeLoadsStartOnceAndPrintTheSame) {
    const Tavrin::TestSupport::TempFolder folder;
    const std::string path =
        "PATH=" + std::string(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin");
    // Leak checks cannot run under strace.
    const std::string asan = "ASAN_OPTIONS=detect_leaks=0";
    if (!TracedLoadAll("/nonexistent", {path, asan}, folder / "probe.trace", folder / "probe.out") &&
        ReadFile(folder / "probe.trace").empty()) {
        GTEST_SKIP() << "strace cannot trace here";
    }
    const fs::path large = folder / "large.spc";
    const fs::path small = folder / "small.spc";
    WriteSpcFile(large, 2100); // 8.7 MB
    WriteSpcFile(small, 2);
    ASSERT_GT(fs::file_size(large), 8U * 1024 * 1024);

    const struct {
        const char* what;
        const fs::path& file;
        const char* total;
    } cases[] = {
        {"large", large, "total: 2100 sub-files, 2150400 points"},
        {"small", small, "total: 2 sub-files, 2048 points"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path trace = folder / "trace";
        const fs::path output = folder / "output";
        ASSERT_TRUE(TracedLoadAll(c.file, {path, asan}, trace, output));
        const std::vector<std::string> starts = Starts(ReadFile(trace));
        ASSERT_EQ(starts.size(), 1U) << ReadFile(trace);
        EXPECT_EQ(starts[0].find("GLIBC_TUNABLES"), std::string::npos) << starts[0];
        const std::string summary = ReadFile(output);
        EXPECT_NE(summary.find(c.total), std::string::npos) << summary;
    }
}

} // namespace
