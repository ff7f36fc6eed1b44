/*
 * Maps all eleven fields of a spectrometer description to named items, with one template for
 * writing and reading.
 */
#include "spectrometerdescription.h"
#include "xmlserialization/archive.h"

namespace Tavrin::Kyt::Common {

namespace {

// Unlike the binary stream, no version number is written and every field is always in the item
// list; the shared template keeps names and order the same in both directions.
template <typename Stream, typename Description> void Serialize(Stream& stream, Description& description) {
    Archive(stream)
        .Add(L"PolychromatorSerial", description.PolychromatorSerial)
        .Add(L"DetectorSerial", description.DetectorSerial)
        .Add(L"ControllerSerial", description.ControllerSerial)
        .Add(L"SlitID", description.SlitID)
        .Add(L"PixelToCorrect", description.PixelToCorrect)
        .Add(L"SpectrometerType", description.SpectrometerType)
        .Add(L"ADConverterBits", description.ADConverterBits)
        .Add(L"SpectrometerWavelengthMin", description.SpectrometerWavelengthMin)
        .Add(L"SpectrometerWavelengthMax", description.SpectrometerWavelengthMax)
        .Add(L"SpectrometerWavelengthRamanLaser", description.SpectrometerWavelengthRamanLaser)
        .Add(L"ControllerFirmwareVersion", description.ControllerFirmwareVersion)
        .Serialize();
}

} // namespace

void SpectrometerDescription::WriteXml(XmlWriter& writer) const {
    Serialize(writer, *this);
}

void SpectrometerDescription::ReadXml(XmlReader& reader) {
    Serialize(reader, *this);
}

} // namespace Tavrin::Kyt::Common
