/*
 * Builds the name of a file to save according to the file name mode: the name as given, the name
 * with a six-digit running index, or the name prefixed with a time stamp. Indexed names take their
 * index from an IndexReservation. The reservation holds the index file's lock until Consume writes
 * the next index, while GetNextIndex only reads it.
 */
#include "filename.h"

#include "diagnostics/tavrinexception.h"
#include "runningindex.h"
#include "text/tavrintext.h"

#include <limits>

namespace Tavrin::Kyt::Common {

namespace {

// The name with index before its extension.
std::wstring WithIndex(const std::wstring& name, std::int32_t index) {
    // For example, "data.txt" with index 7 gives "data_000007.txt". A name without a dot gives
    // npos, so substr keeps the whole name and the extension is empty.
    const auto dot = name.rfind(L'.');
    const std::wstring extension = dot == std::wstring::npos ? std::wstring() : name.substr(dot);
    return name.substr(0, dot) + Text::FormatPrintf(L"_%06d", index) + extension;
}

// With consume, the index is reserved and written back as used. Without it, nothing changes: a
// stored next index of 0 yields the plain name, and any other n yields the name with n - 1, the
// last index taken.
std::wstring IndexedName(const std::wstring& name, const std::wstring& folder, bool consume) {
    if (consume) {
        IndexReservation reservation(name, folder);
        std::wstring indexed = WithIndex(name, reservation.Index());
        reservation.Consume();
        return indexed;
    }
    std::wstring indexPath;
    const std::int32_t index = GetNextIndex(name, folder, indexPath);
    return index == 0 ? name : WithIndex(name, index - 1);
}

} // namespace

std::wstring GetFileName(const std::wstring& name, Common::FileNameMode fileNameMode,
                         const std::wstring& timestamp, const std::wstring& folder, bool consume) {
    switch (fileNameMode) {
    case FileNameModeName:
        return name;
    case FileNameModeIncrement:
        return IndexedName(name, folder, consume);
    case FileNameModeTimestamp:
    case FileNameModeSpectrumTimestamp:
        // The first 19 characters of "YYYY-MM-DD_hh-mm-ss-mmm" are the part up to the seconds, so
        // the milliseconds are dropped.
        return timestamp.substr(0, 19) + L"_" + name;
    case FileNameModeTimestampMilliseconds:
        return timestamp + L"_" + name;
    default:
        CTavrinException(L"Unknown file name mode.").SetLocation(TAVRIN_LOCATION()).Throw();
    }
}

// The reservation's lock is held while taken is asked about each candidate. This way no other
// saver can claim the same index, and the index finally used is the one recorded.
std::wstring GetNewIndexedFileName(const std::wstring& name, const std::wstring& folder,
                                   const std::function<bool(const std::wstring&)>& taken) {
    IndexReservation reservation(name, folder);
    std::int32_t index = reservation.Index();
    std::wstring indexed = WithIndex(name, index);
    while (taken(indexed)) {
        // Checked before each increment, so ++index cannot overflow std::int32_t.
        CheckConditionExplained(index < std::numeric_limits<std::int32_t>::max(),
                                L"the running index has reached its largest value");
        indexed = WithIndex(name, ++index);
    }
    reservation.Consume(index, Platform::Flush::Deferred);
    return indexed;
}

} // namespace Tavrin::Kyt::Common
