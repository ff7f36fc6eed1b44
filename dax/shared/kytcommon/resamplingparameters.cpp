/*
 * Constructor that stores each argument in the field of the same name, and the fixed type name
 * that GetTypeName reports.
 */
#include "resamplingparameters.h"

namespace Tavrin::Kyt::Common {

// The arguments come in a different order from the fields: destination count first, source count
// last.
ResamplingParameters::ResamplingParameters(std::int32_t destinationCount, Common::XUnit xUnit,
                                           double wavelengthMin, double wavelengthMax,
                                           bool fillFactorCompensation, double decay,
                                           std::int32_t extendedCount, std::int32_t sourceCount)
    : SourceCount(sourceCount), DestinationCount(destinationCount), XUnit(xUnit),
      WavelengthMin(wavelengthMin), WavelengthMax(wavelengthMax),
      FillFactorCompensation(fillFactorCompensation), Decay(decay), ExtendedCount(extendedCount) {}

std::wstring ResamplingParameters::GetTypeName() const {
    return L"ResamplingParameters";
}

} // namespace Tavrin::Kyt::Common
