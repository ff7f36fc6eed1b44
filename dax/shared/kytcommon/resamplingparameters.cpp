#include "resamplingparameters.h"

#include "missingoperation.h"

namespace Tavrin::Kyt::Common {

ResamplingParameters::ResamplingParameters(std::int32_t destinationCount, Common::XUnit xUnit,
                                           double wavelengthMin, double wavelengthMax,
                                           bool fillFactorCompensation, double decay,
                                           std::int32_t extendedCount, std::int32_t sourceCount)
    : SourceCount(sourceCount), DestinationCount(destinationCount), XUnit(xUnit),
      WavelengthMin(wavelengthMin), WavelengthMax(wavelengthMax),
      FillFactorCompensation(fillFactorCompensation), Decay(decay), ExtendedCount(extendedCount) {}

std::wstring ResamplingParameters::GetTypeName() const {
    return L"ResamplingParameters";
}

void ResamplingParameters::WriteXml(XmlWriter& /*writer*/) const {
    TAVRIN_MISSING_OPERATION(L"ResamplingParameters::WriteXml", L"the XML archive");
}

void ResamplingParameters::ReadXml(XmlReader& /*reader*/) {
    TAVRIN_MISSING_OPERATION(L"ResamplingParameters::ReadXml", L"the XML archive");
}

} // namespace Tavrin::Kyt::Common
