// Arbitrary bytes read as the XML of SPC save parameters, as an object created by its type name and
// into an existing object: the reader either raises CTavrinException or fills the parameters.
#include "savespectrumparametersspc.h"
#include "spcobjectfactory.h"
#include "xmlserialization/archive.h"

#include "diagnostics/tavrinexception.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace Tavrin::Kyt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string document(reinterpret_cast<const char*>(data), size);
    try {
        auto reader = Common::XmlReader::FromText(document, &QuilletSpc::CreateSpcObject);
        std::shared_ptr<QuilletSpc::SaveSpectrumParametersSpc> parameters;
        Common::SerializeItem(reader, L"SaveParameters", parameters);
    } catch (const Tavrin::CTavrinException&) {
    }
    try {
        auto reader = Common::XmlReader::FromText(document, &QuilletSpc::CreateSpcObject);
        QuilletSpc::SaveSpectrumParametersSpc parameters;
        reader.ReadStartElement(L"SaveParameters");
        parameters.ReadXml(reader);
    } catch (const Tavrin::CTavrinException&) {
    }
    return 0;
}
