#include "plot/axisunits.h"

namespace Spctool::Plot {

using namespace Tavrin::Kyt::Common;

XAxisUnit XAxisUnitOf(XUnit unit) {
    switch (unit) {
    case XUnitMeters:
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

XAxisUnit XAxisUnitOfSpcCode(std::uint8_t code, const std::string& name) {
    switch (code) {
    case 1:
        return XAxisUnitOf(XUnitWavenumber);
    case 3:
        return XAxisUnitOf(XUnitNanometers);
    case 9:
        return {"Mass (m/z)", 1, false, true};
    case 10:
        return {"Chemical shift (ppm)", 1, true};
    case 13:
        return XAxisUnitOf(XUnitRamanshift);
    case 16:
        return XAxisUnitOf(XUnitPixel);
    case 28:
        return XAxisUnitOf(XUnitMeters);
    default:
        return {name, 1, false};
    }
}

std::string YAxisLabelOfSpcCode(std::uint8_t code, const std::string& name) {
    switch (code) {
    case 2:
        return YAxisLabelOf(YUnitAbsorbance);
    case 3:
        return YAxisLabelOf(YUnitKubelkaMunk);
    case 4:
        return YAxisLabelOf(YUnitCounts);
    case 11:
        return YAxisLabelOf(YUnitPercent);
    case 128:
        return YAxisLabelOf(YUnitTransmittance);
    case 129:
        return YAxisLabelOf(YUnitReflectance);
    default:
        return name;
    }
}

} // namespace Spctool::Plot
