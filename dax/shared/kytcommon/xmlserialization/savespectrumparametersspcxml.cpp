/*
 * Serializes the SPC save parameters as the base items followed by the format and the safe-append
 * flag, all in one archive.
 */
#include "savespectrumparametersspc.h"
#include "xmlserialization/savespectrumparametersbasexml.h"

namespace Tavrin::Kyt::QuilletSpc {

namespace {

template <typename Stream, typename Parameters> void Serialize(Stream& stream, Parameters& parameters) {
    Common::Archive archive(stream);
    Common::AddXmlItems(archive, parameters);
    // The extra items join the archive that already holds the base ones, so each name must differ
    // from the base names or the archive's duplicate check fails.
    archive.Add(L"SpectrumFormat", parameters.SpectrumFormat)
        .Add(L"SafeAppendMode", parameters.SafeAppendMode);
    archive.Serialize();
}

} // namespace

void SaveSpectrumParametersSpc::WriteXml(Common::XmlWriter& writer) const {
    Serialize(writer, *this);
}

void SaveSpectrumParametersSpc::ReadXml(Common::XmlReader& reader) {
    Serialize(reader, *this);
}

} // namespace Tavrin::Kyt::QuilletSpc
