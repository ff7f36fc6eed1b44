// The codes that HOST.md promises a host, each raised by the failure it names: the system's cause of a
// file error is readable through the exception as a Windows error in facility WIN32, beside the user
// message that the failure raises.
#include "append/appender.h"
#include "quilletspcimpl.h"
#include "save/singlefilewriter.h"
#include "spctestsupport.h"
#include "support/raised.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

using namespace Common;
using namespace Testing;
using ::testing::HasSubstr;

// HRESULT carried by each failure that raises a user message (the DaxErrorCode texts below); the
// file's cause is read separately through GetSystemError.
constexpr std::uint32_t c_userMessage = 0x80430000;

// Compares as an unsigned 32-bit value, so that EXPECT_EQ matches hexadecimal literals such as
// 0x80070002, which as a signed HRESULT would be negative.
std::uint32_t Code(HRESULT hr) {
    return static_cast<std::uint32_t>(hr);
}

TEST(ErrorCodes, FileErrorsCarryTheSystemsCause) {
    const TempFolder folder;
    SaveSpectrumParametersSpc parameters;
    SaveSingleFile(folder.File("saved.spc"), MakeSpectrum(3), L"2024-03-05_14-07-00-000", &parameters, L"");
    // The read-only copy makes Append fail with access denied (0x80070005).
    std::filesystem::copy_file(folder / "saved.spc", folder / "readonly.spc");
    TestSupport::MakeReadOnly(folder / "readonly.spc");
    // plain.txt is a file, so "plain.txt/S.spc" runs a path through something that is not a
    // folder; that gives path not found (0x80070003) rather than file not found (0x80070002).
    std::ofstream(folder / "plain.txt") << "a file, no folder";
    // In each case hresult is the code the exception carries and systemError is the cause in
    // facility WIN32 (0x8007 high word). For "name too long" both codes are the system's own, and
    // the text gives the 260-character limit instead of a DaxErrorCode.
    const struct {
        const char* what;
        std::function<void()> call;
        std::uint32_t hresult;
        std::uint32_t systemError;
        const wchar_t* text;
    } cases[] = {
        {"not found: LoadAll", [&] { QuilletSpcImpl().LoadAll(folder.File("missing.spc"), nullptr); },
         c_userMessage, 0x80070002, L"DaxErrorCode 42005"},
        {"not found: Load", [&] { QuilletSpcImpl().Load(folder.File("missing.spc")); }, c_userMessage,
         0x80070002, L"DaxErrorCode 42005"},
        {"path not found", [&] { QuilletSpcImpl().LoadAll(folder.File("plain.txt") + L"/S.spc", nullptr); },
         c_userMessage, 0x80070003, L"DaxErrorCode 42005"},
        {"access denied", [&] { Append(folder.File("readonly.spc"), MakeSpectrum(3), &parameters); },
         c_userMessage, 0x80070005, L"DaxErrorCode 42004"},
        {"name too long", [&] { QuilletSpcImpl().LoadAll(folder.File(std::string(300, 'n')), nullptr); },
         0x800700CE, 0x800700CE, L"a path may have at most 260 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Raised runs the call and returns the CTavrinException it throws.
        const CTavrinException error = TestSupport::Raised(c.call);
        EXPECT_EQ(Code(error.GetHResult()), c.hresult);
        EXPECT_EQ(Code(error.GetSystemError()), c.systemError);
        EXPECT_THAT(error.GetFullMessage(), HasSubstr(c.text));
    }
}

TEST(ErrorCodes, AUserMessageNamesItsCauseAfterItsFixedText) {
    const TempFolder folder;
    const CTavrinException error =
        TestSupport::Raised([&] { QuilletSpcImpl().LoadAll(folder.File("missing.spc"), nullptr); });
    // The fixed text names the path exactly as it was passed in.
    EXPECT_EQ(error.GetText(), L"DaxErrorCode 42005: QuilletSPC - Cannot open " + folder.File("missing.spc") +
                                   L" for reading.");
    // The cause follows the fixed text on its own line: the system's wording, then its code in
    // hexadecimal in parentheses.
    EXPECT_EQ(error.GetFullMessage(), error.GetText() + L"\nCause: No such file or directory (0x80070002)");
}

// A disk that is full: a small file system of its own, mounted in a child process's own mount namespace
// (as an unprivileged user, in a user namespace too). Where the system allows neither, the test is skipped.
TEST(ErrorCodes, ADiskThatIsFullGivesCode112) {
    const TempFolder folder;
    // The namespaces and the mount affect only the forked child; the parent only reads its exit
    // status.
    const pid_t child = ::fork();
    if (child == 0) {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        // Root needs only a new mount namespace. Any other user also needs a user namespace, which
        // lets it mount without privilege.
        const int flags = uid == 0 ? CLONE_NEWNS : CLONE_NEWNS | CLONE_NEWUSER;
        // Exit status 77 marks a system that refuses the namespace or the mount; the parent turns
        // it into a skip.
        if (::unshare(flags) != 0) {
            ::_exit(77);
        }
        if (uid != 0) {
            // setgroups must be denied before gid_map can be written; the maps make the caller's
            // uid and gid root inside the new namespace.
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        }
        // Mounts are first made private recursively so the new one stays inside this namespace;
        // then a 64 KiB tmpfs covers the temporary folder.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", folder.Path().c_str(), "tmpfs", 0, "size=64k") != 0) {
            ::_exit(77);
        }
        // Both stay 0 if nothing is thrown, so the child then exits 1 and the test fails.
        std::uint32_t hresult = 0;
        std::uint32_t systemError = 0;
        try {
            SaveSpectrumParametersSpc parameters;
            // 40,000 points at four bytes for each Y value alone come to 160,000 bytes, far more
            // than the 64 KiB file system holds.
            SaveSingleFile(folder.File("full.spc"), MakeSpectrum(40'000), L"2024-03-05_14-07-00-000",
                           &parameters, L"");
        } catch (const CTavrinException& error) {
            hresult = Code(error.GetHResult());
            systemError = Code(error.GetSystemError());
        }
        ::_exit(hresult == c_userMessage && systemError == 0x80070070 ? 0 : 1);
    }
    int status = 0;
    // The child passes only if it got the user-message code with 0x80070070 (112) as its system
    // error.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "no mount namespace for a small file system here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
