// Writing a new SPC file that holds one spectrum as its only sub-file.
#pragma once

#include "savespectrumparametersspc.h"

#include <string>
#include <string_view>

namespace Tavrin::Kyt::Common {
class Spectrum;
}

namespace Tavrin::Kyt::QuilletSpc {

// The whole file: main header, the X array in every format but SpectrumFormatEvenX, sub-file header,
// Y array, log block (header, binary log when the spectrum has acquisition parameters and properties,
// log text, CR LF NUL). The time stamp text gives the packed date. Raises CTavrinException for a spectrum
// without points, an unknown unit, a text or size beyond the 32-bit fields, or a failing stream writer.
std::string MakeSingleFileContent(const Common::Spectrum& spectrum, std::wstring_view timestamp,
                                  SpectrumFormat format, std::wstring_view customInformation);

// Writes that file under fileName, replacing any file of that name. Everything is computed before the file
// is touched, and the new content takes the place of the old one only when it is complete, so a failed
// save leaves an existing file as it was. A target that cannot be opened for writing, or a folder where
// no file can be made, raises user message 42004; a failing write raises CTavrinException.
void SaveSingleFile(std::wstring fileName, const Common::Spectrum& spectrum, std::wstring timestamp,
                    const SaveSpectrumParametersSpc* parameters, std::wstring customInformation);

} // namespace Tavrin::Kyt::QuilletSpc
