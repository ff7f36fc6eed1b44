// Reading SPC files of every variant that instruments write, beside LoadAll, which takes only the
// module's own kind: integer Y values scaled by a power of two (32-bit, or 16-bit with TSPREC), an
// exponent per sub-file, the old format (version byte 0x4D), X arrays per sub-file with or without a
// directory, Z and W values, any experiment type and any axis unit code. Files that other programs write a
// little off the format are read as their peers read them.
#pragma once

#include "conversion/anyspcunits.h"
#include "records/spcdate.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {

struct AnySpcSubfile {
    // Shared by all sub-files of a file with one X axis.
    std::shared_ptr<const std::vector<double>> x;
    std::vector<double> y;
    // The Z value (subtime), in the file's Z unit: a time, a position, a concentration ...
    double z = 0.0;
    // The W value (subwlevel), in the file's W unit; meaningful when the file has W planes.
    double w = 0.0;
};

struct AnySpcFile {
    std::uint8_t version = 0;
    std::uint8_t flags = 0;
    // fexper; the old format has none and gives 0.
    std::uint8_t experiment = 0;
    SpcAxisUnit xUnit;
    SpcAxisUnit yUnit;
    SpcAxisUnit zUnit;
    SpcAxisUnit wUnit;
    std::uint32_t wPlanes = 0;
    // Some sub-file stores its Y values as integers, which the module's LoadAll does not take.
    bool integerY = false;
    SpcDate date;
    // 8-bit texts of the file as stored, up to their first NUL: the comment and the log text.
    std::string memo;
    std::string logText;
    std::vector<AnySpcSubfile> subfiles;
};

// Reads the file under a shared lock. A file that cannot be opened raises user message 42005; a damaged
// or unsupported one raises CTavrinException naming the file and what is wrong.
AnySpcFile ReadAnySpc(const std::wstring& fileName);

// The same from the bytes of a file; name appears in the messages.
AnySpcFile ParseAnySpc(std::span<const std::byte> bytes, std::wstring_view name);

} // namespace Tavrin::Kyt::QuilletSpc
