/*
 * Derives a save folder from a base folder and a time stamp of the form "YYYY-MM-DD_hh-mm-ss".
 * Each folder mode appends one or two sub-folders cut from the stamp, or in week mode the year and
 * calendar week. The result is checked against the path length limit and created with all its
 * parents before it is returned.
 */
#include "foldername.h"

#include "calendarweek.h"
#include "diagnostics/tavrinexception.h"
#include "pathhelper.h"

namespace Tavrin::Kyt::Common {

std::wstring GetFolderName(const std::wstring& baseFolder, Common::FolderMode folderMode,
                           const std::wstring& timestamp) {
    std::wstring folder = baseFolder;
    // Characters [first, first + length) of the time stamp as one more sub-folder.
    const auto add = [&](std::size_t first, std::size_t length) {
        // A range that starts beyond the stamp contributes an empty component, so a short stamp
        // adds no sub-folder.
        folder =
            PathCombineW(folder, first < timestamp.size() ? timestamp.substr(first, length) : std::wstring());
    };
    switch (folderMode) {
    case FolderModeFixed:
        break;
    case FolderModeHourMinute:
        // Characters 0 to 12 are "YYYY-MM-DD_hh" and characters 14 to 15 are the minutes, giving
        // base/YYYY-MM-DD_hh/mm.
        add(0, 13);
        add(14, 2);
        break;
    case FolderModeDayHour:
        add(0, 10);
        add(11, 2);
        break;
    case FolderModeDay:
        add(0, 10);
        break;
    case FolderModeWeek:
        // CalendarWeek yields "year_week", for instance a two-digit week such as "_05" after the
        // year.
        folder = PathCombineW(folder, CalendarWeek(timestamp));
        break;
    case FolderModeMonth:
        add(0, 7);
        break;
    case FolderModeYear:
        add(0, 4);
        break;
    case FolderModeMinuteSecond:
        add(0, 16);
        add(17, 2);
        break;
    default:
        CTavrinException(L"Unknown folder mode.").SetLocation(TAVRIN_LOCATION()).Throw();
    }
    CheckPathLength(folder);
    CreateDirectoryW(folder);
    return folder;
}

} // namespace Tavrin::Kyt::Common
