#include "save/newfilelock.h"

#include "diagnostics/tavrinexception.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <system_error>

namespace Tavrin::Kyt::QuilletSpc {

NewFileLock::NewFileLock(const std::wstring& folder) {
    // A file in the current folder has an empty folder part.
    const std::wstring name = folder.empty() ? std::wstring(L".") : folder;
    m_folder = Platform::FileDescriptor(
        ::open(Platform::ToSystemPath(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_folder.IsOpen()) {
        Platform::RaiseFileError(std::error_code(errno, std::system_category()), name, TAVRIN_LOCATION());
    }
    // Folders take no fcntl write lock (they cannot be opened for writing); flock locks them and belongs to
    // the open folder, so two locks in one process exclude each other as well.
    int result = 0;
    do {
        result = ::flock(m_folder.Get(), LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        Platform::RaiseFileError(std::error_code(errno, std::system_category()), name, TAVRIN_LOCATION());
    }
}

} // namespace Tavrin::Kyt::QuilletSpc
