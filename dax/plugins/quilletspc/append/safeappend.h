// Appending several spectra to an SPC file, in place or through a copy that takes the file's place only
// when every spectrum is in.
#pragma once

#include "savespectrumparametersspc.h"

#include <string>
#include <vector>

namespace Tavrin::Kyt::Common {
class Spectrum;
}

namespace Tavrin::Kyt::QuilletSpc {

// Appends the spectra in order. Without SafeAppendMode each goes to the file by Append, and a failure
// keeps those appended before it. With SafeAppendMode the appends go to a temporary copy ("TMP" and six
// characters) beside the file that the name leads to through symbolic links, which is flushed to disk and
// renamed over that file, and the folder flushed, once all are in. Where a rename would change what others
// see of the file (several names, another owner, a folder that takes no new entry) the copy's content is
// written back in place instead. A failing append, copy or rename raises CTavrinException and leaves the
// file as it was; the temporary copy never stays behind. The file's exclusive lock is held until the rename
// is done, so that no other writer's change is lost meanwhile.
void SafeAppend(std::wstring fileName, const std::vector<Common::Spectrum>& spectra,
                const SaveSpectrumParametersSpc* parameters);

} // namespace Tavrin::Kyt::QuilletSpc
