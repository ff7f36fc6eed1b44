// Loads the installed plug-in module as a host does and checks what it registers.
#include <dlfcn.h>

#include <tavrin/diagnostics/tavrinexceptiontype.h>
#include <tavrin/pluginregistration.h>
#include <tavrin/quilletbase.h>
#include <tavrin/savespectrumparametersspc.h>
#include <tavrin/sdkversion.h>
#include <tavrin/spectrum.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// One registration as the callback received it, copied so that it outlives the call.
struct Record {
    std::wstring category;
    std::wstring format;
    std::wstring className;
    // False when the registration's className was null; className is then the empty string.
    bool hasClassName;
    // Called later in main to make the registered object.
    PlugInFactory factory;
};

std::vector<Record> g_records;

// A host's own names that the module's check macros would break, had the headers above brought them.
struct Checks {
    bool CheckCondition(bool condition) const { return condition; }
    bool CheckPointer(const void* pointer) const { return pointer != nullptr; }
};
// Counts failed expectations; main exits with 1 when any expectation failed.
int g_failures = 0;

// Reports a failed condition and carries on, so that one run lists every failure.
void Expect(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "host: FAILED %s\n", what);
        ++g_failures;
    }
}

// The registration callback handed to the module; it returns three times the number of records so
// far, 3 for the first call and 6 for the second, so main can tell whose result the module passed
// back.
std::int32_t Register(PlugInContext context, PlugInRegistration registration) {
    Expect(context == 42, "the context comes back unchanged");
    // A null className is stored as an empty string with hasClassName false, which lets the first
    // record be checked for having no class name.
    g_records.push_back({registration.category, registration.format,
                         registration.className != nullptr ? registration.className : L"",
                         registration.className != nullptr, registration.factory});
    return static_cast<std::int32_t>(g_records.size() * 3);
}

// The version macros agree with each other and with the package's version; the rule of compatibility.
static_assert(TAVRIN_SDK_VERSION ==
              TAVRIN_SDK_VERSION_MAJOR * 10000 + TAVRIN_SDK_VERSION_MINOR * 100 + TAVRIN_SDK_VERSION_PATCH);
// TAVRIN_SDK_VERSION packs major*10000+minor*100+patch, so 10203 is 1.2.3; with the module's
// version first and the library's second, these cases accept the same major with an equal or
// higher library minor whatever the patches (1.0.0 on 1.2.3, 1.2.9 on 1.2.0) and refuse 1.3.0 on
// 1.2.99 and any change of major.
static_assert(Tavrin::Kyt::Common::SdkVersionCompatible(10000, 10203));
static_assert(Tavrin::Kyt::Common::SdkVersionCompatible(10209, 10200));
static_assert(!Tavrin::Kyt::Common::SdkVersionCompatible(10300, 10299));
static_assert(!Tavrin::Kyt::Common::SdkVersionCompatible(10000, 20000));
static_assert(!Tavrin::Kyt::Common::SdkVersionCompatible(20000, 10000));

} // namespace

int main() {
    Expect(Tavrin::Kyt::Common::SdkVersion() == QUILLET_SDK_VERSION, "the SDK names its version");
    Expect(std::to_string(TAVRIN_SDK_VERSION_MAJOR) + "." + std::to_string(TAVRIN_SDK_VERSION_MINOR) + "." +
                   std::to_string(TAVRIN_SDK_VERSION_PATCH) ==
               QUILLET_SDK_VERSION,
           "the headers name the package's version");
    Expect(Tavrin::Kyt::Common::SdkVersionNumber() == TAVRIN_SDK_VERSION, "the library and headers agree");
    Expect(Checks{}.CheckCondition(true) && Checks{}.CheckPointer(&g_records), "the host's own names work");
    // RTLD_NOW resolves every symbol at load time, so a module with an unresolved dependency fails
    // here; RTLD_LOCAL keeps its symbols from resolving later loads.
    void* module = dlopen(QUILLET_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "host: cannot load %s: %s\n", QUILLET_MODULE, dlerror());
        return 1;
    }
    // A module built for an SDK that this library cannot run is refused before it registers.
    const auto moduleSdkVersion = reinterpret_cast<TavrinPlugInSdkVersionFunction>(
        dlsym(module, Tavrin::Kyt::Common::c_sdkVersionFunctionName));
    Expect(moduleSdkVersion != nullptr, "the module exports TavrinPlugInSdkVersion");
    if (moduleSdkVersion == nullptr) {
        return 1;
    }
    // Only logged on mismatch; the compatibility test that follows is what stops the run.
    Expect(moduleSdkVersion() == TAVRIN_SDK_VERSION, "the module was built for this SDK");
    // The version is checked before RegisterTavrinPlugIns is even looked up, so an incompatible
    // module registers nothing.
    if (!Tavrin::Kyt::Common::SdkVersionCompatible(moduleSdkVersion(),
                                                   Tavrin::Kyt::Common::SdkVersionNumber())) {
        std::fprintf(stderr, "host: the module needs SDK %u\n", moduleSdkVersion());
        return 1;
    }
    const auto registerPlugIns = reinterpret_cast<RegisterTavrinPlugInsFunction>(
        dlsym(module, Tavrin::Kyt::Common::c_registerFunctionName));
    Expect(registerPlugIns != nullptr, "the module exports RegisterTavrinPlugIns");
    if (registerPlugIns == nullptr) {
        return 1;
    }
    // The module's return value must be the second callback's 6, not the first callback's 3.
    Expect(registerPlugIns(42, &Register) == 6, "the result of the second callback is returned");
    Expect(g_records.size() == 2, "two records");
    if (g_records.size() != 2) {
        return 1;
    }
    Expect(g_records[0].category == L"Quillet" && g_records[0].format == L"Spc" && !g_records[0].hasClassName,
           "record 1 is the file-IO factory");
    Expect(g_records[1].category == L"SaveSpectrumParameters" && g_records[1].format == L"Spc" &&
               g_records[1].className == L"SaveSpectrumParametersSpc",
           "record 2 is the save-parameter factory");

    using namespace Tavrin::Kyt;
    // Each factory call's result is taken into a smart pointer here; the parameters go into a
    // shared_ptr because SetParameters and GetParameters work with shared pointers.
    const std::unique_ptr<Common::QuilletBase> io(static_cast<Common::QuilletBase*>(g_records[0].factory()));
    std::shared_ptr<Common::SaveSpectrumParametersBase> parameters(
        static_cast<Common::SaveSpectrumParametersBase*>(g_records[1].factory()));
    Expect(io != nullptr && parameters != nullptr, "both factories make objects");
    Expect(parameters->GetFileIo() == L"Spc", "the parameters name their file-IO format");
    Expect(parameters->MaximumFileSize == -1 && !parameters->Append, "the parameters have their defaults");
    // The record names the class, so the host may use its own fields.
    static_cast<QuilletSpc::SaveSpectrumParametersSpc&>(*parameters).SpectrumFormat =
        QuilletSpc::SpectrumFormatEvenX;

    // The object keeps the host's pointer itself, as the identity check shows, so the earlier
    // change to SpectrumFormat is on the object it uses.
    io->SetParameters(parameters);
    Expect(io->GetParameters() == parameters, "the file-IO object shares the host's parameters");

    bool caught = false;
    try {
        // A null pointer is refused with a CTavrinException whose HResult is c_hrCheckFailed.
        io->SetParameters(nullptr);
    } catch (const Tavrin::CTavrinException& error) {
        caught = error.GetHResult() == Tavrin::c_hrCheckFailed;
        std::printf("host: refused as expected:\n%s\n", error.what());
    }
    Expect(caught, "a CTavrinException crosses the module boundary");
    // After the refusal, the earlier parameters are still in place.
    Expect(io->GetParameters() == parameters, "a refused SetParameters keeps the parameters");

    std::printf("host: %zu records, %s\n", g_records.size(),
                g_failures == 0 ? "all as documented" : "FAILED");
    return g_failures == 0 ? 0 : 1;
}
