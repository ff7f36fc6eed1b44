#include "spcobjectfactory.h"

#include "savespectrumparametersspc.h"

namespace Tavrin::Kyt::QuilletSpc {

std::shared_ptr<Common::DynCreate> CreateSpcObject(const std::wstring& typeName) {
    if (typeName == L"SaveSpectrumParametersSpc") {
        return std::make_shared<SaveSpectrumParametersSpc>();
    }
    return Common::CreateCommonObject(typeName);
}

} // namespace Tavrin::Kyt::QuilletSpc
