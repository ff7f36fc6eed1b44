/*
 * Copies the SPC save parameters for Clone, while XML writing and reading report a missing
 * operation instead of using the archive.
 */
#include "savespectrumparametersspc.h"

#include "missingoperation.h"

namespace Tavrin::Kyt::QuilletSpc {

std::shared_ptr<Common::SaveSpectrumParametersBase> SaveSpectrumParametersSpc::Clone() const {
    return std::make_shared<SaveSpectrumParametersSpc>(*this);
}

void SaveSpectrumParametersSpc::WriteXml(Common::XmlWriter& /*writer*/) const {
    TAVRIN_MISSING_OPERATION(L"SaveSpectrumParametersSpc::WriteXml", L"the XML archive");
}

void SaveSpectrumParametersSpc::ReadXml(Common::XmlReader& /*reader*/) {
    TAVRIN_MISSING_OPERATION(L"SaveSpectrumParametersSpc::ReadXml", L"the XML archive");
}

} // namespace Tavrin::Kyt::QuilletSpc
