// Comparison and copy-with operations of resampling parameters.
#pragma once

#include "enumerations.h"
#include "resamplingparameters.h"

#include <cstdint>

namespace Tavrin::Kyt::Common {

// Equal when they resample the same way: the counts, the unit, the wavelength range (not looked at on a
// pixel axis), the compensation flag, the decay and the padding width. Doubles compare exactly, so NaN is
// unequal to everything, except that an object is always equal to itself.
bool operator==(const ResamplingParameters& lhs, const ResamplingParameters& rhs) noexcept;

ResamplingParameters WithSourceCount(const ResamplingParameters& parameters, std::int32_t sourceCount);
ResamplingParameters WithXUnit(const ResamplingParameters& parameters, Common::XUnit xUnit);

} // namespace Tavrin::Kyt::Common
