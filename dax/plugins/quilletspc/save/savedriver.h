// The save road of the file-IO object: from a host's save request to the SPC file written. The two save
// operations and CheckParameters are members of QuilletSpcImpl, defined beside these helpers.
#pragma once

#include "savespectrumparametersspc.h"

#include <cstdint>
#include <string>

namespace Tavrin::Kyt::Common {
class Spectrum;
}

namespace Tavrin::Kyt::QuilletSpc {

// path while the file there may still be written to (CanAppendToFile with the clamped limit); else the
// name of the running index most recently taken for its file name in its folder, while that one may;
// else a name with a new running index, which is not tested.
std::wstring ApplyMaximumFileSize(const std::wstring& path, std::int64_t maximumFileSize);

// Appends the spectrum to the file at path: in place, or through a copy with SafeAppendMode.
void AppendOrSafeAppend(const std::wstring& path, const Common::Spectrum& spectrum,
                        const SaveSpectrumParametersSpc* parameters);

} // namespace Tavrin::Kyt::QuilletSpc
