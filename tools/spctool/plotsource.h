// Where `spctool plot` reads its spectra: the one road from a file to the lines of a chart.
#pragma once

#include "spectrum.h"

#include <string>
#include <vector>

namespace Spctool {

// Every sub-file of the SPC file, in the file's order. A file that cannot be read raises
// CTavrinException.
std::vector<Tavrin::Kyt::Common::Spectrum> ReadPlotSpectra(const std::string& fileName);

} // namespace Spctool
