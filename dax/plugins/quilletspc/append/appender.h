// Growing an SPC file by one spectrum, as a further sub-file.
#pragma once

#include "savespectrumparametersspc.h"

#include <string>

namespace Tavrin::Kyt::Common {
class Spectrum;
}

namespace Tavrin::Kyt::QuilletSpc {

// Appends spectrum to the SPC file fileName in place; of the parameters only SpectrumFormat is read. The
// file's records must agree with the spectrum and the format, and their layout must be whole; every check
// runs before the first write, so a refused append leaves the file as it was. The log block, and with it
// the first spectrum's binary log, is carried over unchanged behind the new data. A write that fails
// part-way puts the file back exactly as it was and raises CTavrinException; an append killed between its
// writes (or cut by a power failure) leaves a rollback journal beside the file, and the next append, load
// or save puts the file back as it was before that append. The append holds the file's exclusive lock, so
// appends from several processes follow one another and a reader under the shared lock sees the file
// before or after an append.
void Append(std::wstring fileName, const Common::Spectrum& spectrum,
            const SaveSpectrumParametersSpc* parameters);

} // namespace Tavrin::Kyt::QuilletSpc
