// Running indices for file names, kept in index files beside the saved files: for the name Sample.spc
// the file Sample.spc_Index.xml holds the index that the next saved file gets, as the XML element
// NextIndex. When that file cannot be written, an alternative one (Sample.spc_Index000001.xml, ...)
// takes its place; the index is the largest one that any of them holds.
#pragma once

#include "platform/filelock.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Tavrin::Kyt::Common {

// The bound on the number of an alternative index file.
inline constexpr std::int32_t c_IndexFileLimit = 100;

// The next index for the name in the folder, and the index file that an update would go to. Nothing is
// written or locked: this answers a query. An index file that exists but cannot be read fails the
// check "indexFileReadable"; one that is not XML raises the XML layer's text; an empty one, which a
// save that was cut short can leave, holds 0.
std::int32_t GetNextIndex(const std::wstring& name, const std::wstring& folder, std::wstring& indexPath);

// An index taken for one file: while it lives, its index file is locked against every other process
// and thread that takes an index for the same name.
class IndexReservation {
public:
    // Locks the index file that will be written (created when missing), then reads the index.
    IndexReservation(const std::wstring& name, const std::wstring& folder);

    std::int32_t Index() const noexcept { return m_index; }
    const std::wstring& IndexPath() const noexcept { return m_indexPath; }

    // Writes Index() + 1 into the index file, replacing it whole.
    void Consume();
    // Writes taken + 1, for an index taken from Index() on, into the index file, replacing it whole; with
    // Platform::Flush::Deferred the new index file need not be on disk when this returns.
    void Consume(std::int32_t taken, Platform::Flush flush);

private:
    std::wstring m_indexPath;
    std::optional<Platform::FileLock> m_lock;
    std::int32_t m_index = 0;
};

} // namespace Tavrin::Kyt::Common
