/*
 * Turns the save commands' text for a file-name mode or a folder mode into its enumerator, and
 * lists the accepted names for help and error messages. Each mode has a table of name and value
 * pairs. FromText compares the folded text with each folded name and then tries the enumerator's
 * number as decimal text. Names joins a table's names in table order.
 */
#include "savenames.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <span>
#include <string_view>

namespace Spctool {

namespace {

namespace Common = Tavrin::Kyt::Common;

// One accepted command-line name and the enumerator it stands for.
template <typename E> struct Named {
    std::string_view name;
    E value;
};

// The order here is the order of the names in the help and in a refusal message.
constexpr Named<Common::FileNameMode> c_fileNameModes[] = {
    {"name", Common::FileNameModeName},
    {"increment", Common::FileNameModeIncrement},
    {"timestamp", Common::FileNameModeTimestamp},
    {"timestamp-milliseconds", Common::FileNameModeTimestampMilliseconds},
    {"spectrum-timestamp", Common::FileNameModeSpectrumTimestamp},
};

constexpr Named<Common::FolderMode> c_folderModes[] = {
    {"fixed", Common::FolderModeFixed},      {"hour-minute", Common::FolderModeHourMinute},
    {"day-hour", Common::FolderModeDayHour}, {"day", Common::FolderModeDay},
    {"week", Common::FolderModeWeek},        {"month", Common::FolderModeMonth},
    {"year", Common::FolderModeYear},        {"minute-second", Common::FolderModeMinuteSecond},
};

// Lower case without hyphens and underscores, so that TimestampMilliseconds and timestamp-milliseconds
// are one name.
std::string Folded(std::string_view text) {
    std::string folded;
    for (const char c : text) {
        if (c != '-' && c != '_') {
            folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return folded;
}

template <typename E> std::string Names(std::span<const Named<E>> table) {
    std::string names;
    for (const auto& entry : table) {
        // Puts no separator before the first name: {"fixed", "day"} gives "fixed, day".
        names += (names.empty() ? "" : ", ") + std::string(entry.name);
    }
    return names;
}

// The value of a name, or of its number (0 to the number of names - 1); anything else is refused as a
// bad value of what.
template <typename E> E FromText(std::span<const Named<E>> table, const std::string& text, const char* what) {
    // Names are tried before numbers, and only the text is folded for numbers, not compared
    // loosely: "2" matches the enumerator whose value is 2, but "02" or " 2" match nothing.
    const std::string folded = Folded(text);
    for (const auto& entry : table) {
        if (Folded(entry.name) == folded) {
            return entry.value;
        }
    }
    for (const auto& entry : table) {
        if (text == std::to_string(static_cast<int>(entry.value))) {
            return entry.value;
        }
    }
    // For the file-name modes this reads "'x' is not one of name, increment, timestamp,
    // timestamp-milliseconds, spectrum-timestamp (or 0 to 4)", the upper bound being the table's
    // size minus one.
    throw CLI::ValidationError(what, "'" + text + "' is not one of " + Names(table) + " (or 0 to " +
                                         std::to_string(table.size() - 1) + ")");
}

} // namespace

Common::FileNameMode FileNameModeFromText(const std::string& text) {
    return FromText<Common::FileNameMode>(c_fileNameModes, text, "--file-name-mode");
}
Common::FolderMode FolderModeFromText(const std::string& text) {
    return FromText<Common::FolderMode>(c_folderModes, text, "--folder-mode");
}
std::string FileNameModeNames() {
    return Names<Common::FileNameMode>(c_fileNameModes);
}
std::string FolderModeNames() {
    return Names<Common::FolderMode>(c_folderModes);
}
} // namespace Spctool
