// Loading every sub-file of an SPC file of the module's kind as spectra, for QuilletSpcImpl::LoadAll.
#pragma once

#include "diagnostics/checksite.h"
#include "spectrum.h"

#include <string>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {

// Every sub-file of the file at path, until *stop is set (read after each spectrum). Its checks are raised
// at site, the operation that the host called.
std::vector<Common::Spectrum> LoadAllSpectra(const std::wstring& path, const bool* stop,
                                             const CheckSite& site);

} // namespace Tavrin::Kyt::QuilletSpc
