#include "plotsource.h"

#include "conversion/codemaps.h"
#include "platform/filetime.h"

#include <cstdint>
#include <iostream>
#include <string>

namespace Spctool {

namespace {

using namespace Tavrin::Kyt::QuilletSpc;
using namespace Tavrin::Kyt::Common;

// fexper of mass spectra, whose X is discrete whatever its unit.
constexpr std::uint8_t c_massSpectrumExperiment = 9;

// The axes of a file read by the reader of every SPC variant, from its fxtype and fytype codes and their
// names: the codes that the module's units also have are labelled as those, the rest by their names.
Plot::XAxisUnit XAxisUnitOfSpcCode(std::uint8_t code, const std::string& name) {
    switch (code) {
    case XMASS:
        return {"Mass (m/z)", 1, false, true};
    case XPPM:
        return {"Chemical shift (ppm)", 1, true};
    case XRAMANS:
        // The module writes Raman shifts as wavenumbers, so its map does not know this code.
        return Plot::XAxisUnitOf(XUnitRamanshift);
    default:
        break;
    }
    const auto unit = KnownXUnit(code);
    return unit ? Plot::XAxisUnitOf(*unit) : Plot::XAxisUnit{name, 1, false};
}

std::string YAxisLabelOfSpcCode(std::uint8_t code, const std::string& name) {
    // Arbitrary intensity is counts per second only in the module's own files.
    const auto unit = KnownYUnit(code);
    return code == YARB || !unit ? name : Plot::YAxisLabelOf(*unit);
}

} // namespace

std::vector<PlotCurve> PlotSource::Curves() const {
    std::vector<PlotCurve> curves;
    for (const auto& spectrum : spectra.spectra) {
        // The module keeps each sub-file's Z as its time stamp, in 100 ns ticks.
        const auto ticks =
            static_cast<double>(Tavrin::Platform::ToUInt64(spectrum.Timestamp())) -
            static_cast<double>(Tavrin::Platform::ToUInt64(spectra.spectra.front().Timestamp()));
        curves.push_back({spectrum.X(), spectrum.Y(), Plot::XAxisUnitOf(spectrum.XUnit()),
                          Plot::YAxisLabelOf(spectrum.YUnit()), ticks * 1e-7, "Time (s)"});
    }
    if (spectra.any) {
        const auto& file = *spectra.any;
        Plot::XAxisUnit xAxis = XAxisUnitOfSpcCode(file.xUnit.code, file.xUnit.name);
        xAxis.discrete = xAxis.discrete || file.experiment == c_massSpectrumExperiment;
        for (const auto& subfile : file.subfiles) {
            curves.push_back({*subfile.x, subfile.y, xAxis,
                              YAxisLabelOfSpcCode(file.yUnit.code, file.yUnit.name), subfile.z,
                              file.zUnit.name});
        }
    }
    return curves;
}

PlotSource ReadPlotSpectra(const std::string& fileName, bool strict) {
    return {LoadSpectraForTool(fileName, strict, std::cerr)};
}

} // namespace Spctool
