#include "plugin.h"

#include "quilletspcimpl.h"

#include <new>

namespace Tavrin::Kyt::QuilletSpc {

extern "C" void* CreateQuilletSpc() {
    return static_cast<Common::QuilletBase*>(new (std::nothrow) QuilletSpcImpl());
}

extern "C" void* CreateSaveSpectrumParametersSpc() {
    return static_cast<Common::SaveSpectrumParametersBase*>(new (std::nothrow) SaveSpectrumParametersSpc());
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
