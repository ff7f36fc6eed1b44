// Rolling back a change in place that did not finish: a killed process or a power cut during an append
// leaves the rollback journal beside the file, and the next access puts the file back as it was before.
#pragma once

#include "platform/filelock.h"

#include <string>

namespace Tavrin::Platform {

// Whether a journal of an interrupted change lies beside the file that path leads to. Only a look: a
// reader under the shared lock that finds one lets its lock go and rolls back under the exclusive lock.
bool HasInterruptedAppend(const std::wstring& path);

// Rolls back the change that the journal beside the file records, if there is one: writes back the bytes
// it holds, cuts the file to its old length, flushes the file, and removes the journal. lock must be the
// exclusive lock on the file that path names, opened for writing; its status is taken again afterwards. A
// journal cut short, one of another file (same name, other inode) or anything else in its place is removed
// without touching the file, since the file was not changed before its journal was whole. True when the file
// was rolled back; a failure raises CTavrinException and leaves the journal for the next try.
bool RollBackInterruptedAppend(FileLock& lock, const std::wstring& path);

} // namespace Tavrin::Platform
