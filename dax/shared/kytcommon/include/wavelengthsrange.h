// The wavelength range of each spectrometer model, from a constant table.
#pragma once

#include "enumerations.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace Tavrin::Kyt::Common {

struct KytWavelengthsRange {
    Common::SpectrometerType SpectrometerType = SpectrometerTypeUnknown;
    double WavelengthMin = 0.0;        // metres
    double WavelengthMax = 0.0;        // metres
    double RamanLaserWavelength = 0.0; // metres; 0.0 without a Raman laser
    std::int32_t PixelCount = 0;
    std::int32_t Flag = 0;    // 1 on the rows whose wavelengths are all zero
    std::wstring_view Family; // "Kyt" or "Kyt2"
};

// A copy of the row of that type, or null when the table has none (type 0 among them).
std::shared_ptr<const KytWavelengthsRange> LookUpWavelengthsRange(SpectrometerType type);

} // namespace Tavrin::Kyt::Common
