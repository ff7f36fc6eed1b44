// Spectra from CSV as spreadsheets and instruments write it: comma, semicolon (with decimal comma), tab
// or blanks between fields, quoted fields, an optional header line whose titles may name the units
// ("Wavelength (nm)", "Absorbance"), and several Y columns (x,y1,y2,...) as several spectra over one X.
// A blank line ends a block; the next block, with a header of its own or none, gives further spectra, so
// that what `load-all --csv` prints reads back.
#pragma once

#include "enumerations.h"
#include "spectrum.h"

#include <iosfwd>
#include <optional>
#include <vector>

namespace Spctool {

struct CsvUnits {
    // Given by an option: taken over the header's titles.
    std::optional<Tavrin::Kyt::Common::XUnit> x;
    std::optional<Tavrin::Kyt::Common::YUnit> y;
    // Taken when neither an option nor a title names a unit.
    Tavrin::Kyt::Common::XUnit xDefault = Tavrin::Kyt::Common::XUnitPixel;
    Tavrin::Kyt::Common::YUnit yDefault = Tavrin::Kyt::Common::YUnitCounts;
};

// The spectra in file order: per block, one per Y column. A row that does not hold as many numbers as the
// block's first, or a NaN or infinity, raises CTavrinException naming its line.
std::vector<Tavrin::Kyt::Common::Spectrum> SpectraFromCsv(std::istream& in, const CsvUnits& units);

} // namespace Spctool
