/*
 * Decides whether to start the running program again with glibc's huge-page tunable added,
 * rebuilding its command line from /proc and its environment from environ. The new process finds
 * the tunable set and returns at the first check, so the restart happens at most once.
 */
#include "hugepages.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string_view>
#include <unistd.h>

namespace Spctool {

namespace {

constexpr std::string_view c_variable = "GLIBC_TUNABLES";
constexpr std::string_view c_setting = "glibc.malloc.hugetlb=1";

// A file whose size cannot be read counts as zero bytes, so it alone never triggers a restart.
std::uintmax_t TotalSize(const std::vector<std::string>& files) {
    std::uintmax_t total = 0;
    for (const std::string& file : files) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        total += error ? 0 : size;
    }
    return total;
}

// This process's command line, as the system keeps it: the arguments, each ended by a NUL.
std::vector<std::string> CommandLine() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> arguments;
    for (std::size_t start = 0; start < text.size();) {
        // The last argument may lack its NUL; find then gives npos, substr takes the rest and the
        // loop ends.
        const std::size_t end = text.find('\0', start);
        arguments.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return arguments;
}

} // namespace

void RestartWithHugePagesForLoad(const std::vector<std::string>& files) {
    const char* tunables = std::getenv(std::string(c_variable).c_str());
    // A choice of the user's, either way, stands.
    if ((tunables != nullptr && std::strstr(tunables, "glibc.malloc.hugetlb") != nullptr) ||
        TotalSize(files) < c_hugePageLoadBytes) {
        return;
    }
    std::vector<std::string> arguments = CommandLine();
    // An unreadable /proc/self/cmdline gives no arguments, and the program goes on without
    // restarting.
    if (arguments.empty()) {
        return;
    }
    const std::string assignment = std::string(c_variable) + "=";
    std::string setting = assignment;
    // Existing tunables are kept and joined by a colon: "glibc.malloc.arena_max=2" becomes
    // "GLIBC_TUNABLES=glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1".
    setting += tunables != nullptr && *tunables != '\0' ? std::string(tunables) + ":" : std::string();
    setting += c_setting;
    std::vector<char*> environment;
    // The old GLIBC_TUNABLES entry is left out so that only the merged one is passed on; the other
    // entries are passed as the same pointers.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!std::string_view(*entry).starts_with(assignment)) {
            environment.push_back(*entry);
        }
    }
    // setting and arguments own the strings that the pointer arrays point into, and both live
    // until execve.
    environment.push_back(setting.data());
    environment.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    // execve replaces the process without flushing the streams, so buffered output would otherwise
    // be lost.
    std::cout.flush();
    std::cerr.flush();
    ::execve("/proc/self/exe", argv.data(), environment.data());
}

} // namespace Spctool
