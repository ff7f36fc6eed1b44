/*
 * Clone override that copies the whole SaveSpectrumParametersSpc and returns it as a base pointer.
 */
#include "savespectrumparametersspc.h"

namespace Tavrin::Kyt::QuilletSpc {

std::shared_ptr<Common::SaveSpectrumParametersBase> SaveSpectrumParametersSpc::Clone() const {
    return std::make_shared<SaveSpectrumParametersSpc>(*this);
}

} // namespace Tavrin::Kyt::QuilletSpc
