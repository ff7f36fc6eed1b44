// How a spectrum is to be resampled onto a new axis.
#pragma once

#include "dyncreate.h"
#include "enumerations.h"

#include <cstdint>
#include <string>

namespace Tavrin::Kyt::Common {

class ResamplingParameters : public DynCreate {
public:
    static constexpr std::int32_t m_currentVersion = 1;

    // 256 points of 256 onto pixels, 8.5e-07 to 1.65e-06 m, compensated, decay 10, 256 extended points.
    ResamplingParameters() = default;
    ResamplingParameters(std::int32_t destinationCount, Common::XUnit xUnit, double wavelengthMin,
                         double wavelengthMax, bool fillFactorCompensation, double decay,
                         std::int32_t extendedCount, std::int32_t sourceCount);
    ResamplingParameters(const ResamplingParameters&) = default;
    ResamplingParameters& operator=(const ResamplingParameters&) = default;

    std::wstring GetTypeName() const override;
    void WriteXml(XmlWriter& writer) const override;
    void ReadXml(XmlReader& reader) override;

    std::int32_t SourceCount = 256;
    std::int32_t DestinationCount = 256;
    Common::XUnit XUnit = XUnitPixel;
    double WavelengthMin = 8.5e-07;  // metres
    double WavelengthMax = 1.65e-06; // metres
    bool FillFactorCompensation = true;
    double Decay = 10.0;
    std::int32_t ExtendedCount = 256;
};

} // namespace Tavrin::Kyt::Common
