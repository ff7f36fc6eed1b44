/*
 * Picks a saved file's name by file name mode. Only the increment mode reads the folder: with
 * consume it reserves the index file, takes its index and writes the next one; without consume it
 * only reads the next index to rebuild the name most recently taken.
 */
#include "filename.h"

#include "diagnostics/tavrinexception.h"
#include "runningindex.h"
#include "text/tavrintext.h"

namespace Tavrin::Kyt::Common {

namespace {

std::wstring IndexedName(const std::wstring& name, const std::wstring& folder, bool consume) {
    // Splits at the last dot; with no dot, npos keeps the whole name as base and the extension is
    // empty.
    const auto dot = name.rfind(L'.');
    const std::wstring base = name.substr(0, dot);
    const std::wstring extension = dot == std::wstring::npos ? std::wstring() : name.substr(dot);
    if (consume) {
        IndexReservation reservation(name, folder);
        std::wstring indexed = base + Text::FormatPrintf(L"_%06d", reservation.Index()) + extension;
        reservation.Consume();
        return indexed;
    }
    std::wstring indexPath;
    const std::int32_t index = GetNextIndex(name, folder, indexPath);
    // The stored index is the next one to give: 8 gives Sample_000007.spc, and 0 means none was
    // taken.
    return index == 0 ? base + extension : base + Text::FormatPrintf(L"_%06d", index - 1) + extension;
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
        return timestamp.substr(0, 19) + L"_" + name;
    case FileNameModeTimestampMilliseconds:
        return timestamp + L"_" + name;
    default:
        CTavrinException(L"Unknown file name mode.").SetLocation(TAVRIN_LOCATION()).Throw();
    }
}

} // namespace Tavrin::Kyt::Common
