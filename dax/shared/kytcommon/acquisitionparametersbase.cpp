/*
 * Holds an integration time and an average count, with a type name and a Clone that
 * copy-constructs a new shared instance.
 */
#include "acquisitionparametersbase.h"

namespace Tavrin::Kyt::Common {

// A count of zero or below becomes 1, so Average starts at least 1.
AcquisitionParametersBase::AcquisitionParametersBase(double integrationTime, std::int32_t average)
    : Average(average > 0 ? average : 1), IntegrationTime(integrationTime) {}

std::wstring AcquisitionParametersBase::GetTypeName() const {
    return L"AcquisitionParametersBase";
}

std::shared_ptr<AcquisitionParametersBase> AcquisitionParametersBase::Clone() const {
    return std::make_shared<AcquisitionParametersBase>(*this);
}

} // namespace Tavrin::Kyt::Common
