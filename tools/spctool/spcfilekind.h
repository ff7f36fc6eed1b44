// What kind of file a path names, from its main header: no SPC file, an SPC file of the module's own kind
// (which its LoadAll reads), or an SPC file of another kind (which the reader of every variant reads).
// Commands decide by it which reader to use and what to tell the user, never by an error's text.
#pragma once

#include "enumerations.h"
#include "records/spcrecords.h"
#include "spckind.h"

#include <optional>
#include <string>

namespace Spctool {

using Tavrin::Kyt::QuilletSpc::SpcKind;

struct SpcFileKind {
    SpcKind kind = SpcKind::NotSpc;
    // What sets an SPC file of another kind apart, in the user's words ("of the old format"); empty for
    // the module's own kind.
    std::string what;
};

// The kind by the main header: the first 512 bytes of the file (zeros where it is shorter).
SpcFileKind SpcFileKindOf(const Tavrin::Kyt::QuilletSpc::SpcMainHeader& header, std::uint64_t fileSize);

// The kind of the file at path; a file that cannot be read raises CTavrinException.
SpcFileKind SpcFileKindOf(const std::string& path);

// What a file of the module's own kind asks of a spectrum appended to it.
struct OwnSpcFile {
    Tavrin::Kyt::Common::XUnit x;
    Tavrin::Kyt::Common::YUnit y;
    // The number of points of every sub-file where they share one X axis; nothing where each has its own.
    std::optional<std::uint32_t> sharedPoints;
};

// Read from the main header; nothing for a file that is missing or of another kind.
std::optional<OwnSpcFile> OwnSpcFileOf(const std::string& path);

// Whether a file of the module's own kind holds the binary log that `load` reads.
bool HasBinaryLog(const std::string& path);

} // namespace Spctool
