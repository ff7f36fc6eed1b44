#include "fileappendcheck.h"

#include "platform/files.h"

#include <cwctype>

namespace Tavrin::Kyt::Common {

namespace {

std::int64_t ClampedLimit(std::int64_t maximumFileSize) {
    if (maximumFileSize < 0) {
        return 10'000'000;
    }
    if (maximumFileSize < 100'000) {
        return 100'000;
    }
    if (maximumFileSize > 20'000'000) {
        return 20'000'000;
    }
    return maximumFileSize;
}

// The extension of the file name, with its dot, in upper case; empty without one.
std::wstring UpperExtension(const std::wstring& path) {
    const auto nameStart = path.find_last_of(L"\\/");
    const auto dot = path.rfind(L'.');
    if (dot == std::wstring::npos || (nameStart != std::wstring::npos && dot < nameStart)) {
        return {};
    }
    std::wstring extension = path.substr(dot);
    for (auto& c : extension) {
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    }
    return extension;
}

} // namespace

bool CanAppendToFile(const std::wstring& path, std::int64_t maximumFileSize) {
    const std::int64_t limit = ClampedLimit(maximumFileSize);
    const auto attributes = Platform::GetFileAttributes(path);
    if (!attributes) {
        return true;
    }
    if (attributes->size >= static_cast<std::uint64_t>(limit)) {
        return false;
    }
    if (UpperExtension(path) == L".CPF") {
        return true;
    }
    if (attributes->readOnly) {
        return false;
    }
    // Another saver's lock does not count: saves to one file wait for each other's lock and keep one
    // file, rather than spread a series over running indices.
    std::error_code error;
    Platform::OpenFile(path, Platform::FileAccess::Write, Platform::FileDisposition::OpenExisting, error);
    return !error;
}

} // namespace Tavrin::Kyt::Common
