// The loadable module: its static objects and its two exports.
#include "plugin.h"
#include "quilletspcapp.h"
#include "sdkversion.h"

namespace {
Tavrin::Kyt::QuilletSpc::QuilletSpcApp theApp;
// A library's application object is initialised when the library is loaded.
[[maybe_unused]] const bool g_initialized = theApp.InitInstance();
} // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t
RegisterTavrinPlugIns(PlugInContext context, RegisterCallback callback) {
    return Tavrin::Kyt::QuilletSpc::RegisterPlugIns(context, callback);
}

extern "C" __attribute__((visibility("default"))) unsigned TavrinPlugInSdkVersion() {
    return TAVRIN_SDK_VERSION;
}
