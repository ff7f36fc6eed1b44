// How a plug-in module makes itself known to its host: one exported function that hands the host's
// callback a record for each factory.
#pragma once

#include <cstdint>

extern "C" {

// Makes a new object that the caller owns: a Tavrin::Kyt::Common::QuilletBase* for category "Quillet",
// a Tavrin::Kyt::Common::SaveSpectrumParametersBase* for category "SaveSpectrumParameters". Null when
// the allocation fails.
using PlugInFactory = void* (*)();

struct PlugInRegistration {
    const wchar_t* category;
    const wchar_t* format;
    const wchar_t* className; // may be null
    PlugInFactory factory;
};

// The host's value, handed back unchanged to its callback; wide enough to hold a host pointer.
using PlugInContext = std::uintptr_t;

using RegisterCallback = std::int32_t (*)(PlugInContext context, PlugInRegistration registration);

// The module's entry: calls the callback for each factory and returns the result of the last call.
using RegisterTavrinPlugInsFunction = std::int32_t (*)(PlugInContext context, RegisterCallback callback);

// The module's other export: the TAVRIN_SDK_VERSION that it was built with, for the host to check before
// it registers the module (Tavrin::Kyt::Common::SdkVersionCompatible).
using TavrinPlugInSdkVersionFunction = unsigned (*)();

} // extern "C"

namespace Tavrin::Kyt::Common {
inline constexpr const char* c_registerFunctionName = "RegisterTavrinPlugIns";
inline constexpr const char* c_sdkVersionFunctionName = "TavrinPlugInSdkVersion";
} // namespace Tavrin::Kyt::Common
