// The sub-files that the reader of every SPC variant reads, as text: JSON, CSV and summary lines.
#pragma once

#include "anyspcreader.h"

#include <nlohmann/json.hpp>

#include <iosfwd>

namespace Spctool {

// One object per sub-file: x, y, the unit names, z with its unit, w with its unit when the file has W
// planes, and the file's memo and log text in UTF-8. Doubles read back to the same bits.
nlohmann::ordered_json AnySpcSubfileToJson(const Tavrin::Kyt::QuilletSpc::AnySpcFile& file,
                                           std::size_t index);

void WriteAnySpcJson(std::ostream& out, const Tavrin::Kyt::QuilletSpc::AnySpcFile& file);
// One x column and a y column per sub-file when all share their X values; else an x,y block per sub-file,
// the blocks separated by a blank line.
void WriteAnySpcCsv(std::ostream& out, const Tavrin::Kyt::QuilletSpc::AnySpcFile& file);
// index, points, first and last X, smallest and largest Y, Z; then the total.
void WriteAnySpcSummary(std::ostream& out, const Tavrin::Kyt::QuilletSpc::AnySpcFile& file);

} // namespace Spctool
