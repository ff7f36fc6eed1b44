// The plug-in module as a host has it: loaded with dlopen once per process, registered, and its two
// factories at hand.
#pragma once

#include "pluginregistration.h"
#include "quilletbase.h"
#include "savespectrumparametersspc.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace Tavrin::Kyt::QuilletSpc::Testing {

// Holds the two factories that the module registers, so that each test can make fresh instances
// without loading the module again.
class LoadedPlugin {
public:
    // The function-local static is built on the first call only; if the constructor throws, a
    // later call tries to build it again.
    static const LoadedPlugin& Get() {
        static const LoadedPlugin plugin;
        return plugin;
    }

    std::unique_ptr<Common::QuilletBase> MakeFileIo() const {
        return std::unique_ptr<Common::QuilletBase>(static_cast<Common::QuilletBase*>(m_fileIo()));
    }
    // The caller owns the result; it is null if the object the factory makes is not a
    // SaveSpectrumParametersSpc, and that object is then freed with `made`.
    std::shared_ptr<SaveSpectrumParametersSpc> MakeParameters() const {
        std::shared_ptr<Common::SaveSpectrumParametersBase> made(
            static_cast<Common::SaveSpectrumParametersBase*>(m_parameters()));
        return std::dynamic_pointer_cast<SaveSpectrumParametersSpc>(made);
    }

private:
    LoadedPlugin() {
        // The module stays loaded for the life of the process, as in a host.
        void* module = ::dlopen(QUILLET_MODULE, RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            throw std::runtime_error(std::string("cannot load the module: ") + ::dlerror());
        }
        const auto registerPlugIns =
            reinterpret_cast<RegisterTavrinPlugInsFunction>(::dlsym(module, Common::c_registerFunctionName));
        if (registerPlugIns == nullptr) {
            throw std::runtime_error("the module exports no RegisterTavrinPlugIns");
        }
        // Record is a plain function with no pointer to this object, so it reaches this object
        // through s_self, which is set only while registration runs.
        s_self = this;
        registerPlugIns(0, &Record);
        s_self = nullptr;
        if (m_fileIo == nullptr || m_parameters == nullptr) {
            throw std::runtime_error("the module registers no factories");
        }
    }

    // Keeps the factory of each known category, with a later registration of the same category
    // replacing an earlier one; other categories are ignored.
    static std::int32_t Record(PlugInContext /*context*/, PlugInRegistration registration) {
        if (std::wstring(registration.category) == L"Quillet") {
            s_self->m_fileIo = registration.factory;
        } else if (std::wstring(registration.category) == L"SaveSpectrumParameters") {
            s_self->m_parameters = registration.factory;
        }
        return 0;
    }

    static inline LoadedPlugin* s_self = nullptr;
    PlugInFactory m_fileIo = nullptr;
    PlugInFactory m_parameters = nullptr;
};

} // namespace Tavrin::Kyt::QuilletSpc::Testing
