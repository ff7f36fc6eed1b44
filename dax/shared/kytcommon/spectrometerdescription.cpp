/*
 * Constructs a spectrometer's description from its serials, slit, pixels to correct, converter
 * bits and wavelength limits, and fills zero wavelength values from the range table of its model.
 */
#include "spectrometerdescription.h"

#include "wavelengthsrange.h"

namespace Tavrin::Kyt::Common {

// The strings and the pixel list are taken by value and moved into the fields.
SpectrometerDescription::SpectrometerDescription(std::wstring polychromatorSerial,
                                                 std::wstring detectorSerial, std::wstring controllerSerial,
                                                 std::wstring controllerFirmwareVersion, SlitId slitId,
                                                 std::vector<std::int32_t> pixelToCorrect,
                                                 std::int32_t adConverterBits, double wavelengthMin,
                                                 double wavelengthMax, double ramanLaserWavelength,
                                                 Common::SpectrometerType spectrometerType)
    : PolychromatorSerial(std::move(polychromatorSerial)), DetectorSerial(std::move(detectorSerial)),
      ControllerSerial(std::move(controllerSerial)),
      ControllerFirmwareVersion(std::move(controllerFirmwareVersion)), SlitID(slitId),
      PixelToCorrect(std::move(pixelToCorrect)), SpectrometerType(spectrometerType),
      ADConverterBits(adConverterBits), SpectrometerWavelengthMin(wavelengthMin),
      SpectrometerWavelengthMax(wavelengthMax), SpectrometerWavelengthRamanLaser(ramanLaserWavelength) {
    // Instruments that do not report their range get the one of their model; NaN is not 0.0 and stays.
    const auto range = LookUpWavelengthsRange(SpectrometerType);
    // Both limits are replaced together when either one is 0.0 and the model has a range, so a
    // reported minimum is dropped when the maximum is missing. Without a table entry the zeros
    // stay.
    if ((SpectrometerWavelengthMax == 0.0 || SpectrometerWavelengthMin == 0.0) && range) {
        SpectrometerWavelengthMin = range->WavelengthMin;
        SpectrometerWavelengthMax = range->WavelengthMax;
    }
    if (SpectrometerWavelengthRamanLaser == 0.0) {
        // A zero laser wavelength takes the model's value, or stays 0.0 when the model has no
        // range entry.
        SpectrometerWavelengthRamanLaser = range ? range->RamanLaserWavelength : 0.0;
    }
}

std::wstring SpectrometerDescription::GetTypeName() const {
    return L"SpectrometerDescription";
}

} // namespace Tavrin::Kyt::Common
