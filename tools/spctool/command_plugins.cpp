// spctool plugins: loads the module as a host does and lists what it registers.
#include "commands.h"
#include "loadedmodule.h"

#include "platform/unicode.h"
#include "quilletbase.h"
#include "savespectrumparametersspc.h"
#include "sdkversion.h"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace Spctool {

namespace {

using Tavrin::Platform::ToUtf8;
namespace Common = Tavrin::Kyt::Common;
namespace QuilletSpc = Tavrin::Kyt::QuilletSpc;

// One record per call of Collect. className keeps the pointer that the module passed, and it is
// printed while the module is still loaded in Run.
struct Registered {
    std::wstring category;
    std::wstring format;
    const wchar_t* className;
    PlugInFactory factory;
};

// The module's register function calls this back for each thing it registers. context is the
// address of Run's vector, passed through as a PlugInContext and cast back here. Every record is
// accepted, with 0 returned.
std::int32_t Collect(PlugInContext context, PlugInRegistration registration) {
    auto& records = *reinterpret_cast<std::vector<Registered>*>(context);
    records.push_back(
        {registration.category, registration.format, registration.className, registration.factory});
    return 0;
}

// Quotes inside the text are not escaped.
std::string Quoted(const std::wstring& text) {
    return "\"" + ToUtf8(text) + "\"";
}

// A null Name or Folder prints as "". boolalpha stays set on std::cout after this call.
void PrintParameters(const Common::SaveSpectrumParametersBase& parameters) {
    std::cout << "  Type: " << ToUtf8(parameters.GetTypeName()) << "\n"
              << "  FileIo: " << ToUtf8(parameters.GetFileIo()) << "\n"
              << "  FileNameMode: " << parameters.FileNameMode << "\n"
              << "  FolderMode: " << parameters.FolderMode << "\n"
              << "  Name: " << Quoted(parameters.Name ? parameters.Name->GetFormat() : L"") << "\n"
              << "  Folder: " << Quoted(parameters.Folder ? parameters.Folder->GetFormat() : L"") << "\n"
              << "  Append: " << std::boolalpha << parameters.Append << "\n"
              << "  MaximumFileSize: " << parameters.MaximumFileSize << "\n";
    // The SPC fields are printed only when the type name matches, and the static_cast relies on
    // that name standing for SaveSpectrumParametersSpc.
    if (parameters.GetTypeName() == L"SaveSpectrumParametersSpc") {
        const auto& spc = static_cast<const QuilletSpc::SaveSpectrumParametersSpc&>(parameters);
        std::cout << "  SpectrumFormat: " << spc.SpectrumFormat << "\n"
                  << "  SafeAppendMode: " << spc.SafeAppendMode << "\n";
    }
}

void Run(const std::string& modulePath) {
    // An empty --module means DefaultModulePath().
    const LoadedModule module(modulePath.empty() ? DefaultModulePath() : std::filesystem::path(modulePath));
    // The SDK version is checked before anything in the module is called.
    CheckSdkVersion(module);
    std::vector<Registered> records;
    // The records are read right after this call returns, so the count printed is what Collect
    // gathered during the call.
    const auto result = module.RegisterFunction()(reinterpret_cast<PlugInContext>(&records), &Collect);
    std::cout << "Module: " << module.Path().string() << "\n"
              << "SDK version: " << Common::SdkVersion() << " (" << Common::SdkVersionNumber() << ")\n"
              << "Module built for SDK: " << module.SdkVersion() << "\n"
              << "RegisterTavrinPlugIns returned " << result << " after " << records.size() << " records\n";
    // io holds the last file-IO object made; reset deletes any earlier one. With several Quillet
    // records, only the last one's parameters are printed.
    std::unique_ptr<Common::QuilletBase> io;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& record = records[i];
        std::cout << "\nRecord " << i + 1 << ":\n"
                  << "  Category: " << Quoted(record.category) << "\n"
                  << "  Format: " << Quoted(record.format) << "\n"
                  << "  ClassName: " << (record.className != nullptr ? Quoted(record.className) : "null")
                  << "\n";
        if (record.category == L"Quillet") {
            io.reset(static_cast<Common::QuilletBase*>(record.factory()));
            std::cout << "  Made: " << (io ? "a file-IO object" : "nothing") << "\n";
        } else if (record.category == L"SaveSpectrumParameters") {
            // This parameters object lives only to name its type, and is deleted at the end of
            // this branch.
            const std::unique_ptr<Common::SaveSpectrumParametersBase> parameters(
                static_cast<Common::SaveSpectrumParametersBase*>(record.factory()));
            std::cout << "  Made: " << (parameters ? ToUtf8(parameters->GetTypeName()) : "nothing") << "\n";
        }
    }
    if (io) {
        std::cout << "\nDefault save parameters of the file-IO object:\n";
        PrintParameters(*io->GetParameters());
    }
}

} // namespace

void AddPluginsCommand(CLI::App& app) {
    auto* command =
        app.add_subcommand("plugins", "Load the plug-in module as a host does and list what it registers");
    auto modulePath = std::make_shared<std::string>();
    command->add_option("--module", *modulePath, "Path of the plug-in module (default: the installed one)");
    command->callback([modulePath] { Run(*modulePath); });
}

} // namespace Spctool
