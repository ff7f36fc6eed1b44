#include "plotsource.h"

#include <iostream>

namespace Spctool {

std::vector<PlotCurve> PlotSource::Curves() const {
    std::vector<PlotCurve> curves;
    for (const auto& spectrum : spectra.spectra) {
        curves.push_back({spectrum.X(), spectrum.Y(), Plot::XAxisUnitOf(spectrum.XUnit()),
                          Plot::YAxisLabelOf(spectrum.YUnit())});
    }
    if (spectra.any) {
        const auto& file = *spectra.any;
        for (const auto& subfile : file.subfiles) {
            curves.push_back({*subfile.x, subfile.y,
                              Plot::XAxisUnitOfSpcCode(file.xUnit.code, file.xUnit.name),
                              Plot::YAxisLabelOfSpcCode(file.yUnit.code, file.yUnit.name)});
        }
    }
    return curves;
}

PlotSource ReadPlotSpectra(const std::string& fileName, bool strict) {
    return {LoadSpectraForTool(fileName, strict, std::cerr)};
}

} // namespace Spctool
