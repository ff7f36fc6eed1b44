// What kind of file a main header describes: no SPC file, an SPC file of the module's own kind (which
// LoadAll reads), or an SPC file of another kind (which the reader of every variant reads), and what sets
// it apart, as values that callers branch on; the words for a user are the caller's.
#pragma once

#include "records/spcrecords.h"

#include <cstdint>
#include <string>

namespace Tavrin::Kyt::QuilletSpc {

enum class SpcKind {
    NotSpc,
    // Float Y values, the new format, its experiment types, units and W planes.
    Own,
    // Read by the reader of every variant, not by LoadAll.
    Other,
    // The new format written big-endian, which no reader here reads.
    BigEndian,
    // The new format's version byte over fewer bytes than its main header.
    CutShort,
};

// What sets a file apart from the module's own kind; the first difference in this order.
enum class SpcDifference {
    None,
    OldFormat,
    BigEndian,
    CutShort,
    IntegerY,
    ExperimentType, // fexper
    XUnit,          // fxtype, a code without a unit of the module
    YUnit,          // fytype
    WPlanes,
    NoSubfileCount, // fnsub 0, as older writers leave a single spectrum
};

struct SpcKindFinding {
    SpcKind kind = SpcKind::NotSpc;
    SpcDifference difference = SpcDifference::None;
};

// The kind by the first 512 bytes of a file of fileSize bytes (zeros where it is shorter).
SpcKindFinding SpcKindOf(const SpcMainHeader& header, std::uint64_t fileSize) noexcept;

// The kind of the file at path; a file that cannot be read raises CTavrinException.
SpcKindFinding SpcKindOfFile(const std::wstring& path);

} // namespace Tavrin::Kyt::QuilletSpc
