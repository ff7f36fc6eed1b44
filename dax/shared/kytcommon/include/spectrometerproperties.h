// The wavelength calibration of an instrument and the taps of its fill-factor compensation filter.
#pragma once

#include <cstdint>
#include <vector>

namespace Tavrin::Kyt::Common {

class SpectrometerProperties {
public:
    static constexpr std::int32_t m_currentVersion = 1;

    SpectrometerProperties() = default;
    SpectrometerProperties(std::vector<double> p, std::vector<double> q, double c1, double c2, double c3);
    SpectrometerProperties(const SpectrometerProperties&) = default;
    SpectrometerProperties(SpectrometerProperties&&) = default;
    SpectrometerProperties& operator=(const SpectrometerProperties&) = default;
    SpectrometerProperties& operator=(SpectrometerProperties&&) = default;
    virtual ~SpectrometerProperties() = default;

    // Pixel index (from 0) to wavelength in metres, constant term first.
    std::vector<double> P;
    // Wavelength in metres to pixel position, constant term first.
    std::vector<double> Q;
    double C1 = 0.0;
    double C2 = 0.0;
    double C3 = 0.0;
};

} // namespace Tavrin::Kyt::Common
