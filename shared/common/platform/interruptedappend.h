// Rolling back a change in place that did not finish: a killed process or a power cut during an append
// leaves the file marked with its rollback journal (platform/rollbackjournal.h), and the next access puts
// the file back as it was before.
#pragma once

#include "platform/filelock.h"
#include "platform/rollbackjournal.h"

#include <optional>
#include <string>

namespace Tavrin::Platform {

// Rolls back the change that the file's journal records, if there is one that can undo it (ReadJournal):
// writes back the bytes it holds, cuts the file to its old length, flushes the file, and ends the journal.
// lock must be the exclusive lock on the file, opened for reading and writing; its status is taken again
// afterwards. Anything else in the journal's place is left alone, and the file's mark of it is removed:
// nothing can undo a change with it. True when the file was rolled back; a failure raises CTavrinException
// and leaves the journal for the next try.
bool RollBackInterruptedAppend(FileLock& lock);

// The journal that would roll the locked file back; nullopt when there is none that can. Only a look: a
// reader under the shared lock that finds one lets its lock go and rolls back under the exclusive lock or,
// when it may not write the file, applies it to what it reads (the saved regions over the file's bytes, cut
// to the old length).
std::optional<JournalContent> ReadInterruptedAppend(const FileLock& lock);

} // namespace Tavrin::Platform
