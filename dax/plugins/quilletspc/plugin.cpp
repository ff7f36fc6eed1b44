#include "plugin.h"

#include "quilletspcimpl.h"

namespace Tavrin::Kyt::QuilletSpc {

namespace {

// The host calls the factories from C: nothing may be thrown across, and a failure, such as an allocation
// inside a constructor, is a null result.
template <typename Interface, typename Object> void* Create() noexcept {
    try {
        return static_cast<Interface*>(new Object());
    } catch (...) {
        return nullptr;
    }
}

} // namespace

extern "C" void* CreateQuilletSpc() noexcept {
    return Create<Common::QuilletBase, QuilletSpcImpl>();
}

extern "C" void* CreateSaveSpectrumParametersSpc() noexcept {
    return Create<Common::SaveSpectrumParametersBase, SaveSpectrumParametersSpc>();
}

std::array<PlugInRegistration, 2> PlugInRegistrations() noexcept {
    return {{
        {L"Quillet", L"Spc", nullptr, &CreateQuilletSpc},
        {L"SaveSpectrumParameters", L"Spc", L"SaveSpectrumParametersSpc", &CreateSaveSpectrumParametersSpc},
    }};
}

std::int32_t RegisterPlugIns(PlugInContext context, RegisterCallback callback) {
    const auto records = PlugInRegistrations();
    static_cast<void>(callback(context, records[0]));
    return callback(context, records[1]);
}

} // namespace Tavrin::Kyt::QuilletSpc
