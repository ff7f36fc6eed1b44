#include "plotsource.h"

#include "platform/filetime.h"

#include <cstdint>
#include <iostream>

namespace Spctool {

namespace {

// fexper of mass spectra, whose X is discrete whatever its unit.
constexpr std::uint8_t c_massSpectrumExperiment = 9;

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
        Plot::XAxisUnit xAxis = Plot::XAxisUnitOfSpcCode(file.xUnit.code, file.xUnit.name);
        xAxis.discrete = xAxis.discrete || file.experiment == c_massSpectrumExperiment;
        for (const auto& subfile : file.subfiles) {
            curves.push_back({*subfile.x, subfile.y, xAxis,
                              Plot::YAxisLabelOfSpcCode(file.yUnit.code, file.yUnit.name), subfile.z,
                              file.zUnit.name});
        }
    }
    return curves;
}

PlotSource ReadPlotSpectra(const std::string& fileName, bool strict) {
    return {LoadSpectraForTool(fileName, strict, std::cerr)};
}

} // namespace Spctool
