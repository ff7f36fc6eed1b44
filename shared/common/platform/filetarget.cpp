/*
 * Resolves a wide name into a FileTarget by following symbolic links with lstat and read_symlink,
 * for at most c_maxLinks steps.
 */
#include "platform/filetarget.h"

#include "platform/files.h"

#include <sys/stat.h>
#include <system_error>

namespace Tavrin::Platform {

namespace {

// The most links followed, as the system's own limit on links in one path.
constexpr int c_maxLinks = 40;

} // namespace

FileTarget TargetOf(const std::wstring& name) {
    FileTarget target{name, ToSystemPath(name), {}};
    target.resolved = target.path;
    for (int depth = 0; depth < c_maxLinks; ++depth) {
        struct stat status {};
        // Stops at the first path that is not a link or cannot be examined, so a missing final
        // target stays as resolved.
        if (::lstat(target.resolved.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            break;
        }
        std::error_code error;
        const std::filesystem::path link = std::filesystem::read_symlink(target.resolved, error);
        if (error) {
            break;
        }
        // A relative link is taken from the link's own folder; for example, a/b pointing to c
        // gives a/c.
        target.resolved = link.is_absolute() ? link : FolderOf(target.resolved) / link;
    }
    return target;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

} // namespace Tavrin::Platform
