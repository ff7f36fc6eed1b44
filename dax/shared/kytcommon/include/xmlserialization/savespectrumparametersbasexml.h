// The XML items of the common save parameters, which the save parameters of each plug-in add first.
#pragma once

#include "savespectrumparametersbase.h"
#include "xmlserialization/archive.h"

namespace Tavrin::Kyt::Common {

void AddXmlItems(Archive<XmlWriter>& archive, const SaveSpectrumParametersBase& parameters);
void AddXmlItems(Archive<XmlReader>& archive, SaveSpectrumParametersBase& parameters);

} // namespace Tavrin::Kyt::Common
