/*
 * Compares resampling parameters and makes copies of them with one field changed, as Resample and
 * the channel's memo need.
 */
#include "resamplingparametersoperations.h"

namespace Tavrin::Kyt::Common {

bool operator==(const ResamplingParameters& lhs, const ResamplingParameters& rhs) noexcept {
    if (&lhs == &rhs) {
        return true;
    }
    // The wavelength range is ignored for a pixel axis. Testing lhs alone is enough, because the
    // XUnit equality below makes both sides pixel.
    const bool sameRange = lhs.XUnit == XUnitPixel ||
                           (lhs.WavelengthMin == rhs.WavelengthMin && lhs.WavelengthMax == rhs.WavelengthMax);
    return lhs.SourceCount == rhs.SourceCount && lhs.DestinationCount == rhs.DestinationCount &&
           lhs.XUnit == rhs.XUnit && sameRange && lhs.FillFactorCompensation == rhs.FillFactorCompensation &&
           lhs.Decay == rhs.Decay && lhs.ExtendedCount == rhs.ExtendedCount;
}

// Resample uses this to set the source count to the number of Y values actually present.
ResamplingParameters WithSourceCount(const ResamplingParameters& parameters, std::int32_t sourceCount) {
    ResamplingParameters result(parameters);
    result.SourceCount = sourceCount;
    return result;
}

ResamplingParameters WithXUnit(const ResamplingParameters& parameters, Common::XUnit xUnit) {
    ResamplingParameters result(parameters);
    result.XUnit = xUnit;
    return result;
}

} // namespace Tavrin::Kyt::Common
