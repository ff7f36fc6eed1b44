#include "platform/systemerror.h"

#include "diagnostics/tavrinexception.h"
#include "platform/codepage.h"

#include <cerrno>
#include <cstring>

namespace Tavrin::Platform {

namespace {

struct Translation {
    int number;
    std::uint32_t windowsError;
};

// Where several numbers share a code, the first one gives the code's text.
constexpr Translation c_translations[] = {
    {EACCES, 5},         // ERROR_ACCESS_DENIED
    {EPERM, 5},          //
    {EISDIR, 5},         //
    {ENOENT, 2},         // ERROR_FILE_NOT_FOUND
    {ENOTDIR, 3},        // ERROR_PATH_NOT_FOUND
    {EMFILE, 4},         // ERROR_TOO_MANY_OPEN_FILES
    {ENFILE, 4},         //
    {EBADF, 6},          // ERROR_INVALID_HANDLE
    {ENOMEM, 14},        // ERROR_OUTOFMEMORY, so that it reads as E_OUTOFMEMORY
    {EXDEV, 17},         // ERROR_NOT_SAME_DEVICE
    {EROFS, 19},         // ERROR_WRITE_PROTECT
    {ETXTBSY, 32},       // ERROR_SHARING_VIOLATION
    {EOPNOTSUPP, 50},    // ERROR_NOT_SUPPORTED
    {ENOSYS, 50},        //
    {ENODEV, 55},        // ERROR_DEV_NOT_EXIST
    {ENXIO, 55},         //
    {EINVAL, 87},        // ERROR_INVALID_PARAMETER
    {EPIPE, 109},        // ERROR_BROKEN_PIPE
    {ENOSPC, 112},       // ERROR_DISK_FULL
    {ESPIPE, 132},       // ERROR_SEEK_ON_DEVICE
    {ENOTEMPTY, 145},    // ERROR_DIR_NOT_EMPTY
    {EBUSY, 170},        // ERROR_BUSY
    {EEXIST, 183},       // ERROR_ALREADY_EXISTS
    {ENOEXEC, 193},      // ERROR_BAD_EXE_FORMAT
    {ENAMETOOLONG, 206}, // ERROR_FILENAME_EXCED_RANGE
    {EFBIG, 223},        // ERROR_FILE_TOO_LARGE
    {EFAULT, 487},       // ERROR_INVALID_ADDRESS
    {EOVERFLOW, 534},    // ERROR_ARITHMETIC_OVERFLOW
    {EILSEQ, 1113},      // ERROR_NO_UNICODE_TRANSLATION
    {EIO, 1117},         // ERROR_IO_DEVICE
    {EDEADLK, 1131},     // ERROR_POSSIBLE_DEADLOCK
    {EMLINK, 1142},      // ERROR_TOO_MANY_LINKS
    {ECANCELED, 1223},   // ERROR_CANCELLED
    {EDQUOT, 1295},      // ERROR_DISK_QUOTA_EXCEEDED
    {ETIMEDOUT, 1460},   // ERROR_TIMEOUT
    {ELOOP, 1921},       // ERROR_CANT_RESOLVE_FILENAME
};

} // namespace

std::optional<std::uint32_t> WindowsErrorOf(int number) noexcept {
    for (const auto& entry : c_translations) {
        if (entry.number == number) {
            return entry.windowsError;
        }
    }
    return std::nullopt;
}

HRESULT HResultFromErrno(int number) noexcept {
    if (number == 0) {
        return S_OK;
    }
    const auto windowsError = WindowsErrorOf(number);
    return windowsError ? HResultFromWin32(*windowsError) : E_FAIL;
}

int ErrnoOfWindowsError(std::uint32_t code) noexcept {
    for (const auto& entry : c_translations) {
        if (entry.windowsError == code) {
            return entry.number;
        }
    }
    return 0;
}

std::wstring ErrnoText(int number) {
    if (number <= 0) {
        return {};
    }
    // strerrordesc_np knows only real errno values and answers null otherwise.
    const char* text = strerrordesc_np(number);
    return text != nullptr ? FromAnsi(text) : std::wstring();
}

std::wstring ErrnoText(int number, const std::wstring& what) {
    std::wstring text = ErrnoText(number);
    if (text.empty()) {
        text = SystemErrorText(HResultFromErrno(number));
    }
    return what.empty() ? text : text + L" (" + what + L")";
}

void RaiseErrno(int number, const std::wstring& what, const std::wstring& location) {
    const HRESULT hr = HResultFromErrno(number);
    CTavrinException::FromCode(hr, ErrnoText(number, what)).SetLocation(location).Throw();
}

} // namespace Tavrin::Platform
