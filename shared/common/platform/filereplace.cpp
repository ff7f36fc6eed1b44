#include "platform/filereplace.h"

#include "diagnostics/tavrinexception.h"
#include "platform/files.h"
#include "platform/temporaryfile.h"

#include <cerrno>
#include <unistd.h>

namespace Tavrin::Platform {

namespace {

std::error_code WriteAll(const FileDescriptor& file, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(file.Get(), content.data(), content.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return {errno, std::system_category()};
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

} // namespace

void ReplaceFileContent(const std::wstring& path, std::string_view content) {
    const auto target = ToSystemPath(path);
    const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::error_code error;
    auto temporary = TemporaryFile::Create(FromSystemPath(folder), "TMP", error);
    if (!temporary) {
        RaiseFileError(error, path, TAVRIN_LOCATION());
    }
    if (const auto failed = WriteAll(temporary->File(), content)) {
        RaiseFileError(failed, path, TAVRIN_LOCATION());
    }
    temporary->Replace(path);
}

} // namespace Tavrin::Platform
