// The enumerations of the spectrum model. Each is 32 bits wide in memory and in every stream, so that any
// stored value is a valid value of its type.
#pragma once

#include <cstdint>

namespace Tavrin::Kyt::Common {

// The unit of the X axis.
enum XUnit : std::int32_t {
    XUnitPixel = 0,
    XUnitMeters = 1,
    XUnitNanometers = 2,
    XUnitWavenumber = 3,
    XUnitRamanshift = 4,
};

// The unit of the Y values.
enum YUnit : std::int32_t {
    YUnitCounts = 0,
    YUnitCountsPerSecond = 1,
    YUnitTransmittance = 2,
    YUnitReflectance = 3,
    YUnitAbsorbance = 4,
    YUnitKubelkaMunk = 5,
    YUnitPercent = 6,
};

// One step in the history of a spectrum. Scoped, because several steps share their names with the
// operations of Spectrum that append them.
enum class Operation : std::int32_t {
    Original = 0,
    Add = 1,
    Sub = 2,
    Mul = 3,
    Div = 4,
    Scale = 5,
    AddScalar = 6,
    Absorbance = 7,
    Reflectance = 8,
    Transmittance = 9,
    CountsPerSecond = 10,
    Resampling = 11,
    KubelkaMunk = 12,
    PercentOfMaximum = 13,
};

// The instrument model.
enum SpectrometerType : std::int32_t {
    SpectrometerTypeUnknown = 0,
    SpectrometerTypeModel01 = 1,
    SpectrometerTypeModel02 = 2,
    SpectrometerTypeModel03 = 3,
    SpectrometerTypeModel04 = 4,
    SpectrometerTypeModel05 = 5,
    SpectrometerTypeModel06 = 6,
    SpectrometerTypeModel07 = 7,
    SpectrometerTypeModel08 = 8,
    SpectrometerTypeModel09 = 9,
    SpectrometerTypeModel10 = 10,
    SpectrometerTypeModel11 = 11,
    SpectrometerTypeModel12 = 12,
    SpectrometerTypeModel13 = 13,
    SpectrometerTypeModel14 = 14,
    SpectrometerTypeModel15 = 15,
    SpectrometerTypeModel16 = 16,
    SpectrometerTypeModel17 = 17,
    SpectrometerTypeModel18 = 18,
    SpectrometerTypeModel19 = 19,
    SpectrometerTypeModel20 = 20,
    SpectrometerTypeModel21 = 21,
};

// The slit or optical geometry of the instrument; 0 has no name.
enum SlitId : std::int32_t {
    SlitIdNone = 0,
    SlitIdStandard90 = 1,
    SlitIdStandard135 = 2,
    SlitIdStandard315 = 3,
};

} // namespace Tavrin::Kyt::Common
