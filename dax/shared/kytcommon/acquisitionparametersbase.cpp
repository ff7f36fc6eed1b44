#include "acquisitionparametersbase.h"

#include "missingoperation.h"

namespace Tavrin::Kyt::Common {

AcquisitionParametersBase::AcquisitionParametersBase(double integrationTime, std::int32_t average)
    : Average(average > 0 ? average : 1), IntegrationTime(integrationTime) {}

std::wstring AcquisitionParametersBase::GetTypeName() const {
    return L"AcquisitionParametersBase";
}

void AcquisitionParametersBase::WriteXml(XmlWriter& /*writer*/) const {
    TAVRIN_MISSING_OPERATION(L"AcquisitionParametersBase::WriteXml", L"the XML archive");
}

void AcquisitionParametersBase::ReadXml(XmlReader& /*reader*/) {
    TAVRIN_MISSING_OPERATION(L"AcquisitionParametersBase::ReadXml", L"the XML archive");
}

std::shared_ptr<AcquisitionParametersBase> AcquisitionParametersBase::Clone() const {
    return std::make_shared<AcquisitionParametersBase>(*this);
}

} // namespace Tavrin::Kyt::Common
