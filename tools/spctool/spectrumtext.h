// Spectra as text: the JSON form that `load` prints and `write` reads, and two-column CSV.
#pragma once

#include "enumerations.h"
#include "spectrum.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

namespace Spctool {

// The JSON form: x, y, units, operations, sensor temperature, context, description, properties,
// acquisition and resampling parameters. An absent descriptor is null, NaN is null, and doubles read back
// to the same bits.
nlohmann::ordered_json SpectrumToJson(const Tavrin::Kyt::Common::Spectrum& spectrum);

// The JSON form as text: one line per member, each value compact, so that long arrays stay on one line.
std::string FormatSpectrumJson(const nlohmann::ordered_json& json);

// Reads the JSON form, so that everything `load` prints writes back. Only "y" is required: X defaults to
// the pixel indices, the units to Pixel and Counts, the context to now on this computer, an absent
// description to an unknown instrument; absent properties and acquisition parameters stay absent. null
// stands for an absent descriptor and for NaN; only the description, which every spectrum has, may not be
// null. Input of another form raises CTavrinException naming the field.
Tavrin::Kyt::Common::Spectrum SpectrumFromJson(const nlohmann::json& json);

// The shortest text that reads back to the same double.
std::string NumberText(double value);

// "x,y" per line, with a header line "x,y"; values read back to the same bits.
void WriteSpectrumCsv(std::ostream& out, const Tavrin::Kyt::Common::Spectrum& spectrum);

// "x,y" per line, blank lines ignored, after an optional UTF-8 byte order mark. The first line is a header
// when it does not hold two numbers. The spectrum has the given units and the default descriptors of
// SpectrumFromJson. A line of another form raises CTavrinException naming its number.
Tavrin::Kyt::Common::Spectrum SpectrumFromCsv(std::istream& in, Tavrin::Kyt::Common::XUnit xUnit,
                                              Tavrin::Kyt::Common::YUnit yUnit);

// A spectrum file: JSON when its first non-blank character (after a byte order mark) is '{', else CSV with
// the given units.
Tavrin::Kyt::Common::Spectrum ReadSpectrumFile(const std::filesystem::path& path,
                                               Tavrin::Kyt::Common::XUnit xUnit,
                                               Tavrin::Kyt::Common::YUnit yUnit);

// The units that a command-line option names; an unknown name is refused naming the option.
Tavrin::Kyt::Common::XUnit XUnitOfOption(const std::string& option, const std::string& name);
Tavrin::Kyt::Common::YUnit YUnitOfOption(const std::string& option, const std::string& name);

// "Counts", "CountsPerSecond", "Transmittance", "Reflectance", "Absorbance", "KubelkaMunk", "Percent".
std::wstring YUnitName(Tavrin::Kyt::Common::YUnit unit);
Tavrin::Kyt::Common::YUnit YUnitFromName(std::wstring_view name);

} // namespace Spctool
