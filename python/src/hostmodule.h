// The plug-in module loaded with dlopen as a host loads it, with the two factories it registers.
#pragma once

#include "pluginregistration.h"
#include "quilletbase.h"
#include "savespectrumparametersspc.h"
#include "system/library.h"

#include <memory>
#include <string>

namespace QuilletPython {

class HostModule {
public:
    // Loads the module and registers its plug-ins; a module without the SPC file-IO and save-parameter
    // factories raises CTavrinException.
    explicit HostModule(const std::string& path);
    HostModule(const HostModule&) = delete;
    HostModule& operator=(const HostModule&) = delete;

    std::unique_ptr<Tavrin::Kyt::Common::QuilletBase> MakeFileIo() const;
    std::shared_ptr<Tavrin::Kyt::QuilletSpc::SaveSpectrumParametersSpc> MakeParameters() const;

    // The module at path, loaded once for the process.
    static const HostModule& At(const std::string& path);

private:
    static std::int32_t Collect(PlugInContext context, PlugInRegistration registration);

    Tavrin::CLibrary m_library;
    PlugInFactory m_fileIo = nullptr;
    PlugInFactory m_parameters = nullptr;
};

} // namespace QuilletPython
