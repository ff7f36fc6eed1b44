/*
 * Builds the factory used for reading objects from XML: one lambda that makes
 * SaveSpectrumParametersSpc through a supplied callback and hands every other type name to
 * CreateCommonObject.
 */
#include "spcobjectfactory.h"

#include "savespectrumparametersspc.h"

#include <utility>

namespace Tavrin::Kyt::QuilletSpc {

Common::ObjectFactory
SpcObjectFactory(std::function<std::shared_ptr<SaveSpectrumParametersSpc>()> makeParameters) {
    // The callback is moved into the lambda, so the factory owns it.
    return [makeParameters = std::move(makeParameters)](
               const std::wstring& typeName) -> std::shared_ptr<Common::DynCreate> {
        if (typeName == L"SaveSpectrumParametersSpc") {
            return makeParameters();
        }
        return Common::CreateCommonObject(typeName);
    };
}

std::shared_ptr<Common::DynCreate> CreateSpcObject(const std::wstring& typeName) {
    // A function-local static, made on the first call and shared by all later ones.
    static const Common::ObjectFactory c_factory =
        SpcObjectFactory([] { return std::make_shared<SaveSpectrumParametersSpc>(); });
    return c_factory(typeName);
}

} // namespace Tavrin::Kyt::QuilletSpc
