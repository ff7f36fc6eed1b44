/*
 * Maps the SDK's unit enumerations to axis titles: an X unit also gets a factor and a direction, a
 * Y unit only a title. Pixel, counts and any value not listed fall through to the defaults after
 * each switch.
 */
#include "plot/axisunits.h"

namespace Spctool::Plot {

using namespace Tavrin::Kyt::Common;

XAxisUnit XAxisUnitOf(XUnit unit) {
    switch (unit) {
    case XUnitMeters:
        // Metres are shown as nanometres: 5e-7 m times 1e9 is placed at 500.
        return {"Wavelength (nm)", 1e9, false};
    case XUnitNanometers:
        return {"Wavelength (nm)", 1, false};
    case XUnitWavenumber:
        return {"Wavenumber (cm-1)", 1, true};
    case XUnitRamanshift:
        return {"Raman shift (cm-1)", 1, true};
    case XUnitPixel:
        break;
    }
    return {"Pixel", 1, false};
}

std::string YAxisLabelOf(YUnit unit) {
    switch (unit) {
    case YUnitCountsPerSecond:
        return "Intensity (counts/s)";
    case YUnitTransmittance:
        return "Transmittance";
    case YUnitReflectance:
        return "Reflectance";
    case YUnitAbsorbance:
        return "Absorbance";
    case YUnitKubelkaMunk:
        return "Kubelka-Munk";
    case YUnitPercent:
        return "Percent (%)";
    case YUnitCounts:
        break;
    }
    return "Intensity (counts)";
}

} // namespace Spctool::Plot
