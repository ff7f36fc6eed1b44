// Objects of the SPC plug-in and of the common library by type name, for reading them from XML.
#pragma once

#include "xmlserialization/objectfactory.h"

namespace Tavrin::Kyt::QuilletSpc {

// SaveSpectrumParametersSpc, then every class that CreateCommonObject knows; null for any other name.
std::shared_ptr<Common::DynCreate> CreateSpcObject(const std::wstring& typeName);

} // namespace Tavrin::Kyt::QuilletSpc
