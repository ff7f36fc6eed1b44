// The loadable module: its static objects and its one export.
#include "plugin.h"
#include "quilletspcapp.h"

namespace {
Tavrin::Kyt::QuilletSpc::QuilletSpcApp theApp;
// A library's application object is initialised when the library is loaded.
[[maybe_unused]] const bool g_initialized = theApp.InitInstance();
} // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t
RegisterTavrinPlugIns(PlugInContext context, RegisterCallback callback) {
    return Tavrin::Kyt::QuilletSpc::RegisterPlugIns(context, callback);
}
