// spctool save and save-channel: the host's save road, with the plug-in module loaded as a host loads it
// and every save parameter as an option.
#include "commands.h"
#include "diagnostics/tavrinexception.h"
#include "evenspacing.h"
#include "fileaccess.h"
#include "loadedmodule.h"
#include "savenames.h"
#include "spectrumtext.h"
#include "unitnames.h"
#include "usererror.h"

#include "inputvariables.h"
#include "measurementchannelresults.h"
#include "platform/unicode.h"
#include "quilletbase.h"
#include "savespectrumparametersspc.h"
#include "spcobjectfactory.h"
#include "stringformatter.h"
#include "xmlserialization/archive.h"
#include "xmlserialization/xmlreader.h"
#include "xmlserialization/xmlwriter.h"

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Spctool {

namespace {

namespace Common = Tavrin::Kyt::Common;
namespace QuilletSpc = Tavrin::Kyt::QuilletSpc;
using Tavrin::Platform::FromUtf8;
using Tavrin::Platform::ToUtf8;

// The root element of a parameter file.
constexpr const wchar_t* c_parametersElement = L"SaveSpectrumParameters";

// The save parameters as options; an option not given keeps the value of the parameter file, else the
// default of the plug-in's factory.
struct SaveOptions {
    // Empty means the installed module, as HostPlugin's constructor takes DefaultModulePath()
    // then.
    std::string modulePath;
    // Each optional here is set only when its option is given, so MakeParameters can tell "not
    // given" from an empty value.
    std::optional<std::string> folder;
    std::optional<std::string> name;
    std::optional<std::string> folderMode;
    std::optional<std::string> fileNameMode;
    // These two flags can only switch the behaviour on: MakeParameters ORs them with the parameter
    // file's values, so a true in the file cannot be cleared from the command line.
    bool append = false;
    bool safe = false;
    // Passed to the module unchanged; NoteSizeLimit only reports the limit that the module will
    // use instead.
    std::optional<std::int64_t> maxSize;
    std::optional<int> format;
    // Not a save parameter: RunSave passes it to each SaveSpectrum call, and RunSaveChannel passes
    // it into the MeasurementChannelResults.
    std::string custom;
    // The raw --var texts, parsed by ParseVariable when SaveSession is built.
    std::vector<std::string> variables;
    // An empty path means no file to read (here) and no file to write (next field).
    std::string parametersFile;
    std::string writeParametersFile;
};

// The module and its two factories, as a host holds them.
class HostPlugin {
public:
    // m_fileIo and m_parameters get their nullptr initialisers before this body runs, so what
    // Collect stores during registration is not overwritten. The SDK version is checked before the
    // module's register function is called.
    explicit HostPlugin(const std::string& modulePath)
        : m_module(modulePath.empty() ? DefaultModulePath() : std::filesystem::path(modulePath)) {
        CheckSdkVersion(m_module);
        // The module calls Collect for each thing it registers, inside this call, with this object
        // as the context. The check after it therefore sees every registration.
        m_module.RegisterFunction()(reinterpret_cast<PlugInContext>(this), &Collect);
        if (m_fileIo == nullptr || m_parameters == nullptr) {
            throw std::runtime_error("the module " + m_module.Path().string() +
                                     " registers no SPC file-IO and save-parameter factories");
        }
    }

    // The unique_ptr takes ownership of what the factory returns, treating it as a QuilletBase.
    std::unique_ptr<Common::QuilletBase> MakeFileIo() const {
        return std::unique_ptr<Common::QuilletBase>(static_cast<Common::QuilletBase*>(m_fileIo()));
    }
    std::shared_ptr<QuilletSpc::SaveSpectrumParametersSpc> MakeParameters() const {
        const std::shared_ptr<Common::SaveSpectrumParametersBase> made(
            static_cast<Common::SaveSpectrumParametersBase*>(m_parameters()));
        // Yields null when the made object is not a SaveSpectrumParametersSpc; the last shared_ptr
        // to it then deletes it.
        return std::dynamic_pointer_cast<QuilletSpc::SaveSpectrumParametersSpc>(made);
    }

private:
    // Registrations of any format other than "Spc" are ignored. A later registration of the same
    // category replaces an earlier one. Every registration is answered with 0.
    static std::int32_t Collect(PlugInContext context, PlugInRegistration registration) {
        auto& self = *reinterpret_cast<HostPlugin*>(context);
        const std::wstring category = registration.category;
        if (std::wstring(registration.format) != L"Spc") {
            return 0;
        }
        if (category == L"Quillet") {
            self.m_fileIo = registration.factory;
        } else if (category == L"SaveSpectrumParameters") {
            self.m_parameters = registration.factory;
        }
        return 0;
    }

    LoadedModule m_module;
    PlugInFactory m_fileIo = nullptr;
    PlugInFactory m_parameters = nullptr;
};

// NAME=TEXT, NAME:int=7 or NAME:byte=3.
std::pair<std::wstring, Common::InputVariableMap::Value> ParseVariable(const std::string& text) {
    // Only the first '=' splits, so the value may itself hold '=': "A=b=c" gives the name A and
    // the text "b=c". "RUN:int=7" gives the head "RUN:int", the name "RUN", the type "int" and the
    // value "7".
    const auto equals = text.find('=');
    const std::string head = text.substr(0, equals);
    const auto colon = head.find(':');
    const std::string name = head.substr(0, colon);
    // Only the first colon in the head splits, so "A:b:c=1" has the type "b:c" and is refused as
    // unknown.
    const std::string type = colon == std::string::npos ? "text" : head.substr(colon + 1);
    const auto bad = [&text](const std::string& why) {
        return CLI::ValidationError("--var", "'" + text + "' " + why +
                                                 "; allowed: NAME=TEXT, NAME:text=TEXT, NAME:int=INTEGER, "
                                                 "NAME:byte=0..255");
    };
    // Without '=', the head is the whole text. ":int=1" is refused here too, for its empty name.
    if (equals == std::string::npos || name.empty()) {
        throw bad("has no NAME=");
    }
    const std::string value = text.substr(equals + 1);
    if (type == "text") {
        return {FromUtf8(name), FromUtf8(value)};
    }
    const bool isByte = type == "byte";
    if (!isByte && type != "int") {
        throw bad("has the unknown type '" + type + "'");
    }
    // std::stoll throws when no digits lead the value or it overflows long long. used is then
    // reset to 0, so the check below refuses it.
    std::size_t used = 0;
    long long number = 0;
    try {
        number = std::stoll(value, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    const long long low = isByte ? 0 : std::numeric_limits<std::int32_t>::min();
    const long long high = isByte ? 255 : std::numeric_limits<std::int32_t>::max();
    // used must cover the whole value, so "7x" and "0x10" (parsed as 0, used 1) are refused.
    // Leading whitespace and a sign are accepted as std::stoll takes them. Ranges: byte 0..255
    // ("256" refused), int the full int32 range ("2147483648" refused).
    if (value.empty() || used != value.size() || number < low || number > high) {
        throw bad("is not a number of its type");
    }
    if (isByte) {
        return {FromUtf8(name), static_cast<std::uint8_t>(number)};
    }
    return {FromUtf8(name), static_cast<std::int32_t>(number)};
}

// The save parameters of an XML file that --write-parameters wrote (or a user edited); a file that
// cannot be read, is not well-formed or holds no parameters is refused with its name and line.
std::shared_ptr<QuilletSpc::SaveSpectrumParametersSpc> ReadParameters(const HostPlugin& plugin,
                                                                      const std::string& path) {
    // refuse always throws, so the call to it below that names the system cause never falls
    // through to the "is empty" message.
    const auto refuse = [&path](const Tavrin::CTavrinException& error, const std::string& what) {
        throw UserError(path + ": " + what, FullError(error));
    };
    // Optional, because the reader is built inside the try but read after it.
    std::optional<Common::XmlReader> reader;
    try {
        // The parameter object comes from the module's factory, the objects inside it from the common
        // classes.
        reader.emplace(FromUtf8(path),
                       QuilletSpc::SpcObjectFactory([&plugin] { return plugin.MakeParameters(); }));
    } catch (const Tavrin::CTavrinException& error) {
        // A failure with a system cause, such as a missing file, is reported with that cause. Any
        // other failure to open the reader is reported as an empty or non-XML file.
        if (const auto cause = SystemCause(error)) {
            refuse(error, *cause);
        }
        refuse(error, "is empty, not save parameters in XML");
    }
    std::shared_ptr<QuilletSpc::SaveSpectrumParametersSpc> parameters;
    try {
        Common::SerializeItem(*reader, c_parametersElement, parameters);
    } catch (const Tavrin::CTavrinException& error) {
        if (const auto& fault = reader->Fault()) {
            // As compilers name a place: file:line:column.
            const std::string position =
                fault->line == 0 ? std::string()
                                 : ":" + std::to_string(fault->line) + ":" + std::to_string(fault->column);
            throw UserError(path + position + ": not well-formed XML: " + fault->message, FullError(error));
        }
        throw;
    }
    // A file that parses but yields no parameter object is refused with the element that
    // --write-parameters would have written.
    if (!parameters) {
        throw UserError(path + ": holds no save parameters of the SPC module (an element <" +
                        ToUtf8(c_parametersElement) + " type=\"SaveSpectrumParametersSpc\">, as " +
                        "--write-parameters writes it)");
    }
    return parameters;
}

// Called after the options are applied, so the XML records the effective parameters, including the
// "." folder and the variable names. The file-name format that RunSave takes from each input is
// not included, as it is set after this point.
void WriteParameters(std::shared_ptr<QuilletSpc::SaveSpectrumParametersSpc> parameters,
                     const std::string& path) {
    Common::XmlWriter writer(FromUtf8(path));
    Common::SerializeItem(writer, c_parametersElement, parameters);
    writer.Close();
}

// The parameters from the file, the factory's defaults without one, with the options given over them.
std::shared_ptr<QuilletSpc::SaveSpectrumParametersSpc>
MakeParameters(const HostPlugin& plugin, const SaveOptions& options, const std::vector<std::wstring>& names) {
    // A null from the module's factory is not checked here before it is dereferenced below.
    auto parameters = options.parametersFile.empty() ? plugin.MakeParameters()
                                                     : ReadParameters(plugin, options.parametersFile);
    // Fresh formatters, so that a file's shared formatter objects are not changed under each other.
    const auto fresh = [](const std::shared_ptr<Common::StringFormatter>& formatter) {
        // Copies each formatter, so changing one cannot reach another parameter that shared it. A
        // null formatter becomes a default one, so the calls below never go through null.
        return formatter ? std::make_shared<Common::StringFormatter>(*formatter)
                         : std::make_shared<Common::StringFormatter>();
    };
    parameters->Folder = fresh(parameters->Folder);
    parameters->Name = fresh(parameters->Name);
    if (options.folder) {
        parameters->Folder->SetFormat(FromUtf8(*options.folder));
    }
    // On the command line no folder means the current one.
    if (parameters->Folder->GetFormat().empty()) {
        parameters->Folder->SetFormat(L".");
    }
    if (options.name) {
        parameters->Name->SetFormat(FromUtf8(*options.name));
    }
    // The placeholders of both formats take the variables in the order given.
    if (!names.empty()) {
        parameters->Folder->InputVariables = names;
        parameters->Name->InputVariables = names;
    }
    if (options.folderMode) {
        parameters->FolderMode = FolderModeFromText(*options.folderMode);
    }
    if (options.fileNameMode) {
        parameters->FileNameMode = FileNameModeFromText(*options.fileNameMode);
    }
    parameters->Append = parameters->Append || options.append;
    parameters->SafeAppendMode = parameters->SafeAppendMode || options.safe;
    // Taken as given, even when out of range; the module applies its own limits.
    if (options.maxSize) {
        parameters->MaximumFileSize = *options.maxSize;
    }
    if (options.format) {
        // The option's check restricts it to 0, 1 or 2 before this cast.
        parameters->SpectrumFormat = static_cast<QuilletSpc::SpectrumFormat>(*options.format);
    }
    return parameters;
}

// What both commands do around their save: the module, the parameters, the variables.
struct SaveSession {
    HostPlugin plugin;
    std::unique_ptr<Common::QuilletBase> io;
    std::shared_ptr<QuilletSpc::SaveSpectrumParametersSpc> parameters;
    Common::InputVariableMap variables;

    // Every --var is parsed before the parameter file is read, so a bad variable is refused first.
    // The parameters are written, if asked, before being handed to io.
    explicit SaveSession(const SaveOptions& options) : plugin(options.modulePath), io(plugin.MakeFileIo()) {
        std::vector<std::wstring> names;
        for (const std::string& text : options.variables) {
            auto [name, value] = ParseVariable(text);
            // A NAME given twice appears twice in names, and so twice in the formats'
            // InputVariables.
            names.push_back(name);
            variables.Set(name, std::move(value));
        }
        parameters = MakeParameters(plugin, options, names);
        if (!options.writeParametersFile.empty()) {
            WriteParameters(parameters, options.writeParametersFile);
        }
        io->SetParameters(parameters);
    }
};

// Shared by both subcommands; each adds its own --custom because the help differs.
void AddSaveOptions(CLI::App& command, SaveOptions& options) {
    command.add_option(
        "--folder", options.folder,
        "Folder format (placeholders %s, %d, %b take the --var values); default: the current folder");
    command.add_option("--name", options.name,
                       "File name format; \".spc\" is added when it has no extension (save without it: the "
                       "input's name)");
    command.add_option("--folder-mode", options.folderMode,
                       "Sub-folders from the time of saving: " + FolderModeNames());
    command.add_option("--file-name-mode", options.fileNameMode,
                       "How the file is named: " + FileNameModeNames());
    command.add_flag("--append", options.append, "Append to the file when it exists");
    command.add_flag("--safe", options.safe,
                     "Append through a copy that takes the file's place when complete");
    command.add_option("--max-size", options.maxSize,
                       "Size limit in bytes (100000 to 20000000; negative: 10000000; a value outside is "
                       "taken as the nearest limit, which a note names) past which the next running index "
                       "is taken");
    command
        .add_option("--format", options.format,
                    "0: evenly spaced common X, 1: an X array with every spectrum, 2: one common X array")
        ->check(CLI::IsMember({0, 1, 2}));
    command.add_option("--var", options.variables,
                       "Input variable NAME=TEXT, NAME:int=INTEGER or NAME:byte=0..255; the placeholders of "
                       "--folder and --name take them in the order given");
    command.add_option("--parameters", options.parametersFile,
                       "Save parameters from an XML file; the options given override them");
    command.add_option("--write-parameters", options.writeParametersFile,
                       "Store the save parameters as XML (the file read back by --parameters)");
    command.add_option("--module", options.modulePath,
                       "Path of the plug-in module (default: the installed one)");
}

struct SpectrumOptions {
    SaveOptions save;
    std::vector<std::string> inputs;
    std::optional<std::string> xUnit;
    std::optional<std::string> yUnit;
    bool uneven = false;
};

// The limits that the module applies to the size limit: a value outside is taken as the nearest.
constexpr std::int64_t c_smallestSizeLimit = 100'000;
constexpr std::int64_t c_largestSizeLimit = 20'000'000;
constexpr std::int64_t c_defaultSizeLimit = 10'000'000;

// A size limit that the module does not take as given is named with the limit it uses.
void NoteSizeLimit(const SaveOptions& options) {
    if (!options.maxSize) {
        return;
    }
    const std::int64_t given = *options.maxSize;
    const std::int64_t used = given < 0                     ? c_defaultSizeLimit
                              : given < c_smallestSizeLimit ? c_smallestSizeLimit
                              : given > c_largestSizeLimit  ? c_largestSizeLimit
                                                            : given;
    if (used != given) {
        std::cerr << "spctool: note: --max-size " << given << " is "
                  << (given < 0      ? "negative"
                      : given < used ? "below the smallest limit"
                                     : "above the largest limit")
                  << "; the limit used is " << used << " bytes\n";
    }
}

void RunSave(const SpectrumOptions& options) {
    CsvUnits units;
    if (options.xUnit) {
        units.x = XUnitOfOption("--x-unit", *options.xUnit);
    }
    if (options.yUnit) {
        units.y = YUnitOfOption("--y-unit", *options.yUnit);
    }
    // Every input is read before anything is saved; each spectrum keeps the name of its input.
    std::vector<std::pair<std::string, Common::Spectrum>> spectra;
    // All inputs are read and checked before the module is loaded, so a bad input fails before any
    // file is written.
    for (const std::string& input : options.inputs) {
        for (Common::Spectrum& spectrum : ReadSpectraFile(input, units)) {
            // Compares the optional with a value, so this is true only when --format 0 is given. A
            // format from a parameter file or the factory is not checked here.
            if (options.save.format == QuilletSpc::SpectrumFormatEvenX && !options.uneven) {
                RequireEvenlySpaced(input, spectrum.X());
            }
            // The stem drops the folder and the extension: "data/run1.csv" gives "run1".
            spectra.emplace_back(std::filesystem::path(input).stem().string(), std::move(spectrum));
        }
    }
    NoteSizeLimit(options.save);
    SaveSession session(options.save);
    // Without a name the module would save as ".spc", hidden and replaced by the next save.
    const bool nameFromInput = session.parameters->Name->GetFormat().empty();
    for (const auto& [name, spectrum] : spectra) {
        if (nameFromInput) {
            session.parameters->Name->SetFormat(FromUtf8(name));
        }
        // Prints the path that the module returns for each save. std::endl flushes, so each path
        // shows as soon as its file is written.
        std::cout << ToUtf8(session.io->SaveSpectrum(spectrum, &session.variables, nullptr,
                                                     FromUtf8(options.save.custom)))
                  << std::endl;
    }
}

struct ChannelOptions {
    SaveOptions save;
    std::string sample;
    std::string reference;
    std::string dark;
    std::string darkReference;
    bool oneFile = false;
    // The default shows in the help through capture_default_str.
    std::string y = "counts";
    std::optional<std::string> xUnit;
    std::optional<std::string> inputXUnit;
    bool darkCorrectSample = false;
    bool darkCorrectReference = false;
};

void RunSaveChannel(const ChannelOptions& options) {
    const Common::YUnit y = YUnitOfOption("--y", options.y);
    CsvUnits units;
    if (options.inputXUnit) {
        units.x = XUnitOfOption("--input-x-unit", *options.inputXUnit);
    }
    // Only the X unit of CSV input can be set here; the Y unit stays CsvUnits' default.
    const auto read = [&](const std::string& path) { return ReadSpectrumFile(path, units); };
    Common::Spectrum sample = read(options.sample);
    // The sample is read first, so that its X unit can serve as the default for the saved spectra.
    const Common::XUnit xUnit = options.xUnit ? XUnitOfOption("--x-unit", *options.xUnit) : sample.XUnit();
    NoteSizeLimit(options.save);
    const Common::MeasurementChannelResults results(
        std::move(sample), read(options.reference), read(options.dark),
        options.darkReference.empty() ? nullptr
                                      : std::make_shared<const Common::Spectrum>(read(options.darkReference)),
        !options.darkReference.empty(), false, FromUtf8(options.save.custom));
    // The session, and so the module, comes after all four spectra are read, so an unreadable
    // input fails before the module is loaded.
    SaveSession session(options.save);
    std::cout << ToUtf8(session.io->SaveResults(results, options.oneFile, &session.variables, nullptr, xUnit,
                                                y, options.darkCorrectSample, options.darkCorrectReference))
              << std::endl;
}

} // namespace

void AddSaveCommands(CLI::App& app) {
    // The options live in shared_ptrs captured by the callbacks. They outlive this function, CLI
    // writes into them while parsing, and the callbacks read them once parsing is done.
    auto spectrum = std::make_shared<SpectrumOptions>();
    auto* save =
        app.add_subcommand("save", "Save spectra (JSON or CSV) as a host does, through the plug-in module; "
                                   "prints each path written");
    AddSaveOptions(*save, spectrum->save);
    save->add_option("--custom", spectrum->save.custom, "Custom information for the log text of a new file");
    save->add_option("--x-unit", spectrum->xUnit,
                     "X unit of CSV input (default: the header's, else pixel): " + XUnitNames());
    save->add_option("--y-unit", spectrum->yUnit,
                     "Y unit of CSV input (default: the header's, else counts): " + YUnitNames());
    save->add_flag("--uneven", spectrum->uneven, c_unevenHelp);
    // required() makes at least one INPUT mandatory, so RunSave always has a spectrum to save.
    save->add_option("INPUT", spectrum->inputs,
                     "Spectra as JSON or CSV, saved in order; without --name each under its input's name")
        ->required();
    save->callback([spectrum] { RunSave(*spectrum); });

    auto channel = std::make_shared<ChannelOptions>();
    auto* saveChannel = app.add_subcommand(
        "save-channel", "Save the spectra of one measurement channel as a host does; prints the path (of the "
                        "sample file with one file per role)");
    AddSaveOptions(*saveChannel, channel->save);
    saveChannel->add_option("--custom", channel->save.custom, "The channel's custom information");
    saveChannel->add_option("--sample", channel->sample, "Sample spectrum (JSON or CSV)")->required();
    saveChannel->add_option("--reference", channel->reference, "Reference spectrum")->required();
    saveChannel->add_option("--dark", channel->dark, "Dark spectrum")->required();
    saveChannel->add_option("--dark-reference", channel->darkReference,
                            "Dark spectrum for the reference (used when the reference is dark-corrected)");
    saveChannel->add_flag(
        "--one-file", channel->oneFile,
        "All spectra as sub-files of one file (sample, reference, dark, dark for reference) "
        "instead of one file per role");
    saveChannel->add_option("--y", channel->y, "Y of the saved sample: " + YUnitNames())
        ->capture_default_str();
    saveChannel->add_option("--x-unit", channel->xUnit,
                            "X unit of the saved spectra (default: the sample's): " + XUnitNames());
    saveChannel->add_option("--input-x-unit", channel->inputXUnit,
                            "X unit of CSV input (default: the header's, else pixel)");
    saveChannel->add_flag("--dark-correct-sample", channel->darkCorrectSample,
                          "Subtract the dark from the sample");
    saveChannel->add_flag("--dark-correct-reference", channel->darkCorrectReference,
                          "Subtract the dark (for the reference) from the reference");
    saveChannel->callback([channel] { RunSaveChannel(*channel); });
}

} // namespace Spctool
