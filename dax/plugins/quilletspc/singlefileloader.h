// Rebuilding a spectrum from the binary log that the single-file writer stores in the log block.
#pragma once

#include <cstddef>
#include <span>

namespace Tavrin::Kyt::Common {
class Spectrum;
}

namespace Tavrin::Kyt::QuilletSpc {

// The binary log is the version word (1) and the spectrum stream; bytes behind the stream are ignored. A
// wrong version (also when fewer than four bytes are given) raises the condition check; a damaged stream
// raises the stream reader's CTavrinException.
Common::Spectrum LoadSpectrum(std::span<const std::byte> binaryLog);

} // namespace Tavrin::Kyt::QuilletSpc
