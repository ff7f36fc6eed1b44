#include "plotsource.h"

#include "platform/unicode.h"
#include "quilletspcimpl.h"

namespace Spctool {

std::vector<Tavrin::Kyt::Common::Spectrum> ReadPlotSpectra(const std::string& fileName) {
    return Tavrin::Kyt::QuilletSpc::QuilletSpcImpl().LoadAll(Tavrin::Platform::FromUtf8(fileName), nullptr);
}

} // namespace Spctool
