/*
 * Resolves unit names typed on the command line or found in column titles to X and Y units, and
 * lists those names for help and error text. Two fixed tables pair each unit with its model name
 * and the names users type. Find folds the given name and every table entry with Folded and
 * returns the first entry that matches; for options only, it then tries the unit's number. OfTitle
 * splits a column title at its parentheses before calling Find, and the option functions turn a
 * miss into a usage error that lists Names.
 */
#include "unitnames.h"

#include "usererror.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <span>
#include <vector>

namespace Spctool {

namespace {

namespace Common = Tavrin::Kyt::Common;

// One table row; typed must hold at least one name, since Names reads the first without checking.
template <typename Unit> struct UnitNames {
    Unit unit;
    // The model's name first, then what users type; the first of these is the one the help shows.
    std::string_view model;
    std::vector<std::string_view> typed;
};

// Row order is the order in which Names lists the units, and if two rows match one folded name,
// the earlier row wins.
const std::array<UnitNames<Common::XUnit>, 5> c_xUnits = {{
    {Common::XUnitPixel, "Pixel", {"pixel", "pixels", "px", "index"}},
    {Common::XUnitMeters, "Meters", {"m", "meter", "metres", "metre"}},
    {Common::XUnitNanometers, "Nanometers", {"nm", "nanometer", "nanometre", "nanometres", "wavelength"}},
    {Common::XUnitWavenumber, "Wavenumber", {"cm-1", "1/cm", "wavenumbers", "cm^-1"}},
    {Common::XUnitRamanshift, "Ramanshift", {"raman shift", "raman", "raman shift (cm-1)"}},
}};

const std::array<UnitNames<Common::YUnit>, 7> c_yUnits = {{
    {Common::YUnitCounts, "Counts", {"counts", "count", "intensity"}},
    {Common::YUnitCountsPerSecond, "CountsPerSecond", {"cps", "counts/s", "counts per second"}},
    {Common::YUnitTransmittance, "Transmittance", {"transmittance", "transmission"}},
    {Common::YUnitReflectance, "Reflectance", {"reflectance"}},
    {Common::YUnitAbsorbance, "Absorbance", {"absorbance", "abs"}},
    {Common::YUnitKubelkaMunk, "KubelkaMunk", {"kubelka-munk", "km"}},
    {Common::YUnitPercent, "Percent", {"percent", "%"}},
}};

// Lower case without blanks, hyphens and underscores: "Raman shift", "raman-shift" and "RamanShift" are
// one name.
std::string Folded(std::string_view text) {
    std::string folded;
    for (const char c : text) {
        // Tabs are dropped as well; the cast to unsigned char keeps tolower defined for bytes
        // above 127, so "cm^-1" folds to "cm^1" and "Raman Shift" folds to "ramanshift".
        if (c != '-' && c != '_' && c != ' ' && c != '\t') {
            folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return folded;
}

// By name, or, where numbers are taken (options, not column titles), by the unit's number.
template <typename Unit, std::size_t N>
std::optional<Unit> Find(const std::array<UnitNames<Unit>, N>& table, std::string_view name,
                         bool numbers = true) {
    const std::string folded = Folded(name);
    for (const auto& entry : table) {
        if (Folded(entry.model) == folded ||
            std::any_of(entry.typed.begin(), entry.typed.end(),
                        [&](std::string_view typed) { return Folded(typed) == folded; })) {
            return entry.unit;
        }
    }
    for (const auto& entry : table) {
        // The raw name is compared, not the folded one, so "3" matches the unit whose number is 3
        // but " 3" matches nothing; every name in the table is tried before any number.
        if (numbers && name == std::to_string(static_cast<int>(entry.unit))) {
            return entry.unit;
        }
    }
    return std::nullopt;
}

template <typename Unit, std::size_t N> std::string Names(const std::array<UnitNames<Unit>, N>& table) {
    std::string names;
    for (const auto& entry : table) {
        std::string model(entry.model);
        std::transform(model.begin(), model.end(), model.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // The help shows the first typed name, with the model name in parentheses only when the
        // two differ after folding: Nanometers gives "nm (nanometers)", and Pixel gives just
        // "pixel".
        const std::string_view typed = *entry.typed.begin();
        names += (names.empty() ? "" : ", ") + std::string(typed) +
                 (Folded(typed) == Folded(model) ? "" : " (" + model + ")");
    }
    return names;
}

template <typename Unit, std::size_t N>
std::optional<Unit> OfTitle(const std::array<UnitNames<Unit>, N>& table, std::string_view title) {
    // Without '(', open is npos, so close is npos and substr(0, open) is the whole title;
    // "Wavelength (nm)" matches on "Wavelength " through the typed name "wavelength", while "X
    // (nm)" falls through to "nm".
    const auto open = title.find('(');
    const auto close = title.find(')', open);
    if (const auto unit = Find(table, title.substr(0, open), false)) {
        return unit;
    }
    if (open != std::string_view::npos && close != std::string_view::npos) {
        return Find(table, title.substr(open + 1, close - open - 1), false);
    }
    return std::nullopt;
}

[[noreturn]] void RaiseUnknown(const std::string& option, const std::string& name, const char* axis,
                               const std::string& names) {
    // The detail stays empty, and the exit code marks a usage error rather than a failure.
    throw UserError(option + ": \"" + name + "\" is no " + axis + " unit; the names are: " + names, {},
                    c_usageExitCode);
}

} // namespace

std::optional<Common::XUnit> FindXUnit(std::string_view name) {
    return Find(c_xUnits, name);
}

std::optional<Common::YUnit> FindYUnit(std::string_view name) {
    return Find(c_yUnits, name);
}

std::string XUnitNames() {
    return Names(c_xUnits);
}

std::string YUnitNames() {
    return Names(c_yUnits);
}

Common::XUnit XUnitOfOption(const std::string& option, const std::string& name) {
    if (const auto unit = FindXUnit(name)) {
        return *unit;
    }
    RaiseUnknown(option, name, "X", XUnitNames());
}

Common::YUnit YUnitOfOption(const std::string& option, const std::string& name) {
    if (const auto unit = FindYUnit(name)) {
        return *unit;
    }
    RaiseUnknown(option, name, "Y", YUnitNames());
}

std::optional<Common::XUnit> XUnitOfTitle(std::string_view title) {
    return OfTitle(c_xUnits, title);
}

std::optional<Common::YUnit> YUnitOfTitle(std::string_view title) {
    return OfTitle(c_yUnits, title);
}

} // namespace Spctool
