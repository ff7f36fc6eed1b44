// Objects created by type name, as XML names them.
#pragma once

#include "dyncreate.h"

#include <functional>
#include <memory>
#include <string>

namespace Tavrin::Kyt::Common {

// A new object of the class with that type name, or null for a name the factory does not know.
using ObjectFactory = std::function<std::shared_ptr<DynCreate>(const std::wstring& typeName)>;

// The classes of this library: StringFormatter, SaveSpectrumParametersBase, AcquisitionParametersBase,
// ResamplingParameters and SpectrometerDescription.
std::shared_ptr<DynCreate> CreateCommonObject(const std::wstring& typeName);

} // namespace Tavrin::Kyt::Common
