// Making a new file in a folder where other processes may make the same one at the same moment.
#pragma once

#include "platform/files.h"

#include <string>

namespace Tavrin::Kyt::QuilletSpc {

// While it lives, no other NewFileLock on the same folder is held, in this process or another: whoever
// holds it may test whether a file exists and make it, and no one else makes it in between. It is an
// advisory lock on the folder itself, released with the lock or when the process ends. A folder that
// cannot be opened or locked raises CTavrinException naming it.
class NewFileLock {
public:
    explicit NewFileLock(const std::wstring& folder);

private:
    Platform::FileDescriptor m_folder;
};

} // namespace Tavrin::Kyt::QuilletSpc
