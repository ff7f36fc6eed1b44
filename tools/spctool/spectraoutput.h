// The spectra of one file as `load-all` prints them and `convert` writes them: a JSON array, CSV columns,
// or one summary line per sub-file, whichever reader read the file.
#pragma once

#include "spectrumsources.h"

#include <iosfwd>

namespace Spctool {

enum class SpectraForm { Json, Csv, Summary };

void WriteSpectra(std::ostream& out, const ToolSpectra& spectra, SpectraForm form);

} // namespace Spctool
