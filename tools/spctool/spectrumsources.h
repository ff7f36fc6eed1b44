// Where spctool's commands get the spectra of an SPC file: the plug-in's LoadAll, and the reader of every
// SPC variant for the files that LoadAll refuses for their kind.
#pragma once

#include "anyspcreader.h"
#include "diagnostics/tavrinexceptiontype.h"
#include "spcfilekind.h"
#include "spectrum.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Spctool {

struct ToolSpectra {
    // The spectra that LoadAll read; empty when the other reader did.
    std::vector<Tavrin::Kyt::Common::Spectrum> spectra;
    // The file as the reader of every variant read it.
    std::optional<Tavrin::Kyt::QuilletSpc::AnySpcFile> any;
};

// Refuses, in the user's words, a file that is no SPC file, one written big-endian, or one of another kind
// (with notRead: "which load does not read ..."); returns for a file of the module's own kind.
void RefuseUnlessOwnKind(const std::string& path, const SpcFileKind& kind, const std::string& notRead,
                         const Tavrin::CTavrinException& error);

// LoadAll reads the file (stop as its stop flag). A file that it refuses for its kind (the old format,
// integer Y values, another experiment type, unit codes or W planes that the module does not take) is
// read by the reader of every variant instead, and a line on notes says so; with strict such a file is
// refused. Every failure raises UserError in the user's words, naming the file.
ToolSpectra LoadSpectraForTool(const std::string& path, bool strict, std::ostream& notes,
                               const bool* stop = nullptr);

} // namespace Spctool
