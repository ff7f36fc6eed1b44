// The one set of unit names that every spctool command and the JSON form take: the model's own names
// (Nanometers, CountsPerSecond) and the names users type (nm, cm-1, raman shift, cps), read
// case-insensitively with blanks, hyphens and underscores ignored; the unit's number is taken too.
#pragma once

#include "enumerations.h"

#include <optional>
#include <string>
#include <string_view>

namespace Spctool {

std::optional<Tavrin::Kyt::Common::XUnit> FindXUnit(std::string_view name);
std::optional<Tavrin::Kyt::Common::YUnit> FindYUnit(std::string_view name);

// The names for the help and for the message of an unknown name: "pixel, nm (nanometers), ...".
std::string XUnitNames();
std::string YUnitNames();

// The unit an option names; an unknown name raises UserError (a usage error) naming the option and
// listing the names.
Tavrin::Kyt::Common::XUnit XUnitOfOption(const std::string& option, const std::string& name);
Tavrin::Kyt::Common::YUnit YUnitOfOption(const std::string& option, const std::string& name);

// The units that a column title names, as spreadsheets write them: "Wavelength (nm)", "Raman shift
// (cm-1)", "Absorbance"; the words before the parentheses first, then those inside.
std::optional<Tavrin::Kyt::Common::XUnit> XUnitOfTitle(std::string_view title);
std::optional<Tavrin::Kyt::Common::YUnit> YUnitOfTitle(std::string_view title);

} // namespace Spctool
