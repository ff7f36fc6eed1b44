// Spectra as text: the JSON form that `load` prints and `write` reads, and CSV.
#pragma once

#include "csvspectra.h"
#include "enumerations.h"
#include "spectrum.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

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

// The spectra of a file: JSON when its first non-blank character (after a byte order mark) is '{', else
// CSV (any dialect that SpectraFromCsv reads) with the units given. A file that cannot be read raises
// UserError naming it.
std::vector<Tavrin::Kyt::Common::Spectrum> ReadSpectraFile(const std::filesystem::path& path,
                                                           const CsvUnits& units);
// The same for an input that takes one spectrum; a file of several is refused.
Tavrin::Kyt::Common::Spectrum ReadSpectrumFile(const std::filesystem::path& path, const CsvUnits& units);

// "Counts", "CountsPerSecond", "Transmittance", "Reflectance", "Absorbance", "KubelkaMunk", "Percent".
std::wstring YUnitName(Tavrin::Kyt::Common::YUnit unit);

} // namespace Spctool
