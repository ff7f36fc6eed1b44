// The instrument that measured a spectrum: model, serial numbers, converter width, wavelength range.
#pragma once

#include "descriptionbase.h"
#include "enumerations.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tavrin::Kyt::Common {

class SpectrometerDescription : public DescriptionBase {
public:
    static constexpr std::int32_t m_currentVersion = 4;

    // Empty texts, no slit, no pixels, type 0, 16 bits, zero wavelengths; no table look-up.
    SpectrometerDescription() = default;
    // Stores the arguments, then fills wavelengths left at 0.0 from the table of the type.
    SpectrometerDescription(std::wstring polychromatorSerial, std::wstring detectorSerial,
                            std::wstring controllerSerial, std::wstring controllerFirmwareVersion,
                            SlitId slitId, std::vector<std::int32_t> pixelToCorrect,
                            std::int32_t adConverterBits, double wavelengthMin, double wavelengthMax,
                            double ramanLaserWavelength, Common::SpectrometerType spectrometerType);

    std::wstring GetTypeName() const override;
    void WriteXml(XmlWriter& writer) const override;
    void ReadXml(XmlReader& reader) override;

    std::wstring PolychromatorSerial;
    std::wstring DetectorSerial;
    std::wstring ControllerSerial;
    std::wstring ControllerFirmwareVersion;
    SlitId SlitID = SlitIdNone;
    std::vector<std::int32_t> PixelToCorrect;
    Common::SpectrometerType SpectrometerType = SpectrometerTypeUnknown;
    std::int32_t ADConverterBits = 16;
    double SpectrometerWavelengthMin = 0.0;        // metres
    double SpectrometerWavelengthMax = 0.0;        // metres
    double SpectrometerWavelengthRamanLaser = 0.0; // metres; 0.0 without a Raman laser
};

} // namespace Tavrin::Kyt::Common
