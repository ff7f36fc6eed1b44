// The sub-files that the reader of every SPC variant read, as spectra of the module's model, so that they
// can be written as the module's own files: X, Y, units and the memo where they map.
#pragma once

#include "anyspcreader.h"
#include "spectrum.h"

#include <string>
#include <vector>

namespace Spctool {

struct ModelSpectra {
    std::vector<Tavrin::Kyt::Common::Spectrum> spectra;
    // What did not map and how it was taken, one line each, for the user to read.
    std::vector<std::string> notes;
};

// An X unit without counterpart in the model (seconds, mass, ppm ...) raises UserError naming path: the X
// values would mean something else. A Y unit without one is taken as counts, with a note.
ModelSpectra ModelSpectraOf(const Tavrin::Kyt::QuilletSpc::AnySpcFile& file, const std::string& path);

} // namespace Spctool
