/*
 * Loads libraries with dlopen, finds their exports with dlsym and releases them with dlclose, and
 * raises each loader failure as a CTavrinException that carries dlerror's text. Open marks a
 * library resource-only from its load option, and GetProcAddr refuses such handles.
 */
#include "system/dynamiclibrary.h"

#include "diagnostics/statedcheck.h"
#include "platform/codepage.h"
#include "platform/unicode.h"

#include <dlfcn.h>

namespace Tavrin::DynamicLibrary {

namespace {

constexpr int c_libraryNotLoaded = 38021;
constexpr HRESULT c_hrLibraryNotLoaded = MakeHResult(0x80439485);

// The loader's text for its last failure.
std::wstring LoaderError() {
    const char* text = ::dlerror();
    return text != nullptr ? Platform::FromUtf8(text) : std::wstring();
}

// The resource text when a loaded module has it; the module has no string table of its own.
CTavrinException LibraryNotLoaded() {
    // When building the exception from the number itself raises a CTavrinException, the fixed text
    // with the same hresult is returned instead, so a failed load still reports the name and the
    // reason.
    try {
        return CTavrinException(c_libraryNotLoaded);
    } catch (const CTavrinException&) {
        return CTavrinException::FromCode(c_hrLibraryNotLoaded, L"The library '%1' could not be loaded: %2");
    }
}

} // namespace

ModuleHandle Open(const std::wstring& name, std::uint32_t loadOption) {
    const bool resourceOnly = (loadOption & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) != 0;
    const std::string systemName = Platform::ToUtf8(name);
    // Resource-only libraries load lazily, so unresolved function references do not stop them.
    // Others resolve every symbol now, so an unresolved symbol fails here. RTLD_LOCAL keeps their
    // symbols out of later lookups.
    void* handle = ::dlopen(systemName.c_str(), (resourceOnly ? RTLD_LAZY : RTLD_NOW) | RTLD_LOCAL);
    if (handle == nullptr) {
        LibraryNotLoaded().WithArgs(name, LoaderError()).SetLocation(TAVRIN_LOCATION()).Throw();
    }
    return ModuleHandle{handle, resourceOnly};
}

void* GetProcAddr(ModuleHandle hModule, std::string_view procName) {
    CheckCondition(!IsResourceOnly(hModule));
    CheckConditionStated(!procName.empty(), "cstrProcName != L\"\"");
    CheckPointer(hModule.handle);
    ::dlerror();
    // Calling dlerror just before this clears any earlier error, so LoaderError reports this
    // lookup's failure.
    void* address = ::dlsym(hModule.handle, std::string(procName).c_str());
    if (address == nullptr) {
        CTavrinException(Platform::FromAnsi(procName) + L": " + LoaderError())
            .SetLocation(TAVRIN_LOCATION())
            .Throw();
    }
    return address;
}

void Free(ModuleHandle module) noexcept {
    if (module.handle != nullptr) {
        ::dlclose(module.handle);
    }
}

} // namespace Tavrin::DynamicLibrary
