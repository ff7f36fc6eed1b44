/*
 * Works out the path of the settings file from the environment, falling back through the XDG
 * configuration folder, the home folder and finally the current folder. Nothing is cached.
 */
#include "platform/settings.h"

#include "platform/files.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace Tavrin::Platform {

namespace {

std::filesystem::path HomeFolder() {
    // An empty HOME counts as unset, so the password database decides instead.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when the system sets no limit, so 16384 bytes is used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr) {
        return result->pw_dir;
    }
    // With no home at all, the path becomes relative to the current folder.
    return ".";
}

} // namespace

std::wstring SettingsFilePath() {
    if (const char* configured = std::getenv("TAVRIN_CONFIG"); configured != nullptr && *configured != '\0') {
        return FromSystemPath(configured);
    }
    std::filesystem::path folder;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
        folder = xdg;
    } else {
        folder = HomeFolder() / ".config";
    }
    return FromSystemPath(folder / "Tavrin" / "settings.ini");
}

} // namespace Tavrin::Platform
