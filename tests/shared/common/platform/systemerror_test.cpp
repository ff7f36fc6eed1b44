/*
 * Checks how errno values become HRESULTs in the 0x8007 group, which carry a Windows error code.
 * It also checks how the system's own message text is kept with an optional path, and how Windows
 * codes map back to errno values.
 */
#include "platform/systemerror.h"

#include "diagnostics/tavrinexception.h"
#include "support/raised.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace Tavrin::Platform {
namespace {

TEST(SystemError, NumbersBecomeTheWindowsCodesHostsKnow) {
    // Several numbers may share one code, as EACCES, EPERM and EISDIR share 0x80070005. 0 stays 0,
    // and EAGAIN gets 0x80004005, outside that group.
    const struct {
        int number;
        std::uint32_t hresult;
    } cases[] = {
        {EACCES, 0x80070005},
        {EPERM, 0x80070005},
        {EISDIR, 0x80070005},
        {ENOENT, 0x80070002},
        {ENOTDIR, 0x80070003},
        {EEXIST, 0x800700B7},
        {ENOSPC, 0x80070070},
        {EROFS, 0x80070013},
        {EBUSY, 0x800700AA},
        {EMFILE, 0x80070004},
        {ENAMETOOLONG, 0x800700CE},
        {EIO, 0x8007045D},
        {ENOMEM, 0x8007000E},
        {EINVAL, 0x80070057},
        {ENOTEMPTY, 0x80070091},
        {EDQUOT, 0x8007050F},
        {ESPIPE, 0x80070084},
        {EFBIG, 0x800700DF},
        {EXDEV, 0x80070011},
        {ELOOP, 0x80070781},
        {ENOEXEC, 0x800700C1},
        {ETXTBSY, 0x80070020},
        {0, 0},
        {EAGAIN, 0x80004005},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<std::uint32_t>(HResultFromErrno(c.number)), c.hresult) << c.number;
    }
}

TEST(SystemError, TheSystemsOwnTextStays) {
    EXPECT_EQ(ErrnoText(EPERM), L"Operation not permitted");
    // When a path is given, it follows the text in parentheses.
    EXPECT_EQ(ErrnoText(EACCES, L"/data/a.spc"), L"Permission denied (/data/a.spc)");
    EXPECT_EQ(ErrnoText(0), L"");
    // RaiseErrno throws a CTavrinException carrying the code, the text with the path, and the
    // location given.
    const auto error = TestSupport::Raised([] { RaiseErrno(EPERM, L"/data/a.spc", L"here"); });
    EXPECT_EQ(error.GetHResult(), static_cast<HRESULT>(0x80070005));
    EXPECT_EQ(error.GetMessage(), L"Operation not permitted (/data/a.spc)");
    EXPECT_EQ(error.GetLocation(), L"here");
}

TEST(SystemError, HostsIgnoreErrorsByTheirWindowsCodes) {
    const struct {
        int number;
        int ignored;
    } cases[] = {{EACCES, 5}, {EEXIST, 183}, {ENOENT, 2}, {ENOSPC, 112}};
    for (const auto& c : cases) {
        auto error = TestSupport::Raised([&] { RaiseErrno(c.number, L"", L"here"); });
        // Each Windows code is the low part of its HRESULT, so ignoring 5 clears an EACCES error,
        // whose code is 0x80070005.
        EXPECT_EQ(error.IgnoreErrors(c.ignored).GetHResult(), 0) << c.number;
    }
}

TEST(SystemError, AWindowsCodeReadsAsTheFirstNumberThatBecomesIt) {
    EXPECT_EQ(ErrnoOfWindowsError(5), EACCES);
    EXPECT_EQ(ErrnoOfWindowsError(183), EEXIST);
    // EPERM also becomes 5, but EACCES comes first. 13 is the low part of no mapped code, since
    // EROFS gives 0x13, which is 19, so it reads as 0.
    EXPECT_EQ(ErrnoOfWindowsError(13), 0);
}

} // namespace
} // namespace Tavrin::Platform
