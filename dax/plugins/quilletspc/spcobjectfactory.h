// Objects of the SPC plug-in and of the common library by type name, for reading them from XML.
#pragma once

#include "xmlserialization/objectfactory.h"

#include <functional>
#include <memory>

namespace Tavrin::Kyt::QuilletSpc {

class SaveSpectrumParametersSpc;

// SaveSpectrumParametersSpc as makeParameters makes it (a host passes the factory of the module it loaded),
// then every class that CreateCommonObject knows; null for any other name.
Common::ObjectFactory
SpcObjectFactory(std::function<std::shared_ptr<SaveSpectrumParametersSpc>()> makeParameters);

// The same, with the parameters made here.
std::shared_ptr<Common::DynCreate> CreateSpcObject(const std::wstring& typeName);

} // namespace Tavrin::Kyt::QuilletSpc
