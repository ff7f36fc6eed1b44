// The versioned binary stream of a spectrum and its descriptors: little-endian, packed, each class
// writing its own version word first.
//
// The readers raise CTavrinException for a version they do not know, for input that ends early and for a
// count that the remaining input cannot hold; they never allocate for more elements than the remaining
// bytes could hold. A reader that fails leaves its target partly filled.
#pragma once

#include "acquisitionparametersbase.h"
#include "context.h"
#include "resamplingparameters.h"
#include "spectrometerdescription.h"
#include "spectrometerproperties.h"
#include "spectrum.h"

#include <istream>
#include <ostream>

namespace Tavrin::Kyt::Common {

// Refuses a spectrum without X, Y, description, acquisition parameters or properties before writing
// anything; raises CTavrinException when the stream fails.
std::ostream& operator<<(std::ostream& out, const Spectrum& spectrum);
std::istream& operator>>(std::istream& in, Spectrum& spectrum);

std::ostream& operator<<(std::ostream& out, const SpectrometerDescription& description);
std::istream& operator>>(std::istream& in, SpectrometerDescription& description);

std::ostream& operator<<(std::ostream& out, const Context& context);
std::istream& operator>>(std::istream& in, Context& context);

std::ostream& operator<<(std::ostream& out, const AcquisitionParametersBase& parameters);
std::istream& operator>>(std::istream& in, AcquisitionParametersBase& parameters);

std::ostream& operator<<(std::ostream& out, const SpectrometerProperties& properties);
std::istream& operator>>(std::istream& in, SpectrometerProperties& properties);

std::ostream& operator<<(std::ostream& out, const ResamplingParameters& parameters);
std::istream& operator>>(std::istream& in, ResamplingParameters& parameters);

} // namespace Tavrin::Kyt::Common
