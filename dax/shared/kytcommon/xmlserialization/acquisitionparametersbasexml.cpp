/*
 * Writes and reads the two acquisition parameters as named items, with the same names and order in
 * both directions so that a written object reads back.
 */
#include "acquisitionparametersbase.h"
#include "xmlserialization/archive.h"

namespace Tavrin::Kyt::Common {

void AcquisitionParametersBase::WriteXml(XmlWriter& writer) const {
    Archive(writer).Add(L"Average", Average).Add(L"IntegrationTime", IntegrationTime).Serialize();
}

void AcquisitionParametersBase::ReadXml(XmlReader& reader) {
    Archive(reader).Add(L"Average", Average).Add(L"IntegrationTime", IntegrationTime).Serialize();
}

} // namespace Tavrin::Kyt::Common
