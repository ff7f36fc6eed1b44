// The binary log of the log block: a version word and the spectrum stream of the file's first spectrum,
// from which a load rebuilds that spectrum whole.
#pragma once

#include "diagnostics/checksite.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Tavrin::Kyt::Common {
class Spectrum;
}

namespace Tavrin::Kyt::QuilletSpc {

// The version word that the writer puts in front of the stream, and the highest that a load accepts.
inline constexpr std::int32_t c_binaryLogVersion = 1;

// Whether a spectrum has a binary log: only one with acquisition parameters and properties has.
bool HasBinaryLog(const Common::Spectrum& spectrum) noexcept;

// Appends the version word and the spectrum stream to content; nothing where the spectrum has no binary
// log.
void AppendBinaryLog(std::string& content, const Common::Spectrum& spectrum);

// The spectrum of a binary log; bytes behind the stream are ignored. A wrong version (also when fewer than
// four bytes are given) raises the condition check at site; a damaged stream raises the stream reader's
// CTavrinException.
Common::Spectrum DecodeBinaryLog(std::span<const std::byte> binaryLog, const CheckSite& site);

} // namespace Tavrin::Kyt::QuilletSpc
