// What a chart's axes say about the spectra's units, and which way the X axis runs.
#pragma once

#include "enumerations.h"

#include <string>

namespace Spctool::Plot {

struct XAxisUnit {
    std::string label;
    // X values are multiplied by it for the axis: metres are shown as nanometres.
    double factor = 1;
    // Wavenumbers, Raman shifts and ppm run from high on the left to low on the right.
    bool highToLow = false;
    // Values only at discrete X (masses): drawn as sticks, not joined.
    bool discrete = false;
};

XAxisUnit XAxisUnitOf(Tavrin::Kyt::Common::XUnit unit);
std::string YAxisLabelOf(Tavrin::Kyt::Common::YUnit unit);

} // namespace Spctool::Plot
