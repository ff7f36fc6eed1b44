/*
 * Loads a plug-in library and calls its registration entry point with the HostModule as context.
 * Collect, called back during registration, keeps the Spc format's Quillet and
 * SaveSpectrumParameters factories. The Make methods call those factories for new objects. At
 * keeps one module per path for the whole process, under a mutex.
 */
#include "hostmodule.h"

#include "diagnostics/tavrinexceptiontype.h"
#include "platform/unicode.h"

#include <map>
#include <mutex>
#include <type_traits>

namespace QuilletPython {

namespace Common = Tavrin::Kyt::Common;
using Tavrin::Platform::FromUtf8;

HostModule::HostModule(const std::string& path) : m_library(FromUtf8(path)) {
    using Function = std::remove_pointer_t<RegisterTavrinPlugInsFunction>;
    // The context is this object, so Collect fills the factory pointers while the constructor
    // runs; they are checked only after registration returns.
    m_library.GetProcAddress<Function>(Common::c_registerFunctionName)(reinterpret_cast<PlugInContext>(this),
                                                                       &Collect);
    if (m_fileIo == nullptr || m_parameters == nullptr) {
        Tavrin::CTavrinException(L"The module %1 registers no SPC file-IO and save-parameter factories.")
            .WithArgs(FromUtf8(path))
            .Throw();
    }
}

std::unique_ptr<Common::QuilletBase> HostModule::MakeFileIo() const {
    std::unique_ptr<Common::QuilletBase> made(static_cast<Common::QuilletBase*>(m_fileIo()));
    if (!made) {
        // A factory that gives null is reported as an out-of-memory failure.
        throw std::bad_alloc();
    }
    return made;
}

std::shared_ptr<Tavrin::Kyt::QuilletSpc::SaveSpectrumParametersSpc> HostModule::MakeParameters() const {
    const std::shared_ptr<Common::SaveSpectrumParametersBase> made(
        static_cast<Common::SaveSpectrumParametersBase*>(m_parameters()));
    if (!made) {
        throw std::bad_alloc();
    }
    // Gives null when the factory's object is no SaveSpectrumParametersSpc.
    return std::dynamic_pointer_cast<Tavrin::Kyt::QuilletSpc::SaveSpectrumParametersSpc>(made);
}

const HostModule& HostModule::At(const std::string& path) {
    // Loaded modules stay for the process, as a host keeps its plug-ins.
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<const HostModule>> modules;
    const std::lock_guard guard(lock);
    // operator[] inserts an empty slot for a new path; if the constructor throws, the slot stays
    // empty and the next call loads again.
    auto& module = modules[path];
    if (!module) {
        module = std::make_unique<const HostModule>(path);
    }
    return *module;
}

std::int32_t HostModule::Collect(PlugInContext context, PlugInRegistration registration) {
    auto& self = *reinterpret_cast<HostModule*>(context);
    // Registrations for other formats are ignored, and a later registration of the same category
    // replaces an earlier one.
    if (std::wstring(registration.format) != L"Spc") {
        return 0;
    }
    const std::wstring category = registration.category;
    if (category == L"Quillet") {
        self.m_fileIo = registration.factory;
    } else if (category == L"SaveSpectrumParameters") {
        self.m_parameters = registration.factory;
    }
    return 0;
}

} // namespace QuilletPython
