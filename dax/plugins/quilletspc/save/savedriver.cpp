#include "save/savedriver.h"

#include "append/appender.h"
#include "append/safeappend.h"
#include "conversion/codemaps.h"
#include "diagnostics/tavrinexception.h"
#include "fileappendcheck.h"
#include "filename.h"
#include "foldername.h"
#include "inputvariables.h"
#include "measurementchannelresults.h"
#include "pathhelper.h"
#include "platform/files.h"
#include "quilletspcimpl.h"
#include "save/newfilelock.h"
#include "save/singlefilewriter.h"
#include "spcextension.h"
#include "spectrum.h"
#include "stringformatter.h"
#include "stringhelper.h"
#include "text/tavrintext.h"
#include "timestamp.h"

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {

namespace {

using Common::Spectrum;

// The file name of each role of a measurement channel starts with its prefix, in the order of the roles.
constexpr std::array<const wchar_t*, 4> c_rolePrefixes = {L"Sample_", L"Reference_", L"Dark_",
                                                          L"DarkForReference_"};

// Whether an append would take the second axis for the first: as many points, and ends within half a
// step, as the appender requires.
bool SameAxis(const std::vector<double>& first, const std::vector<double>& second) {
    const std::size_t n = first.size();
    if (second.size() != n) {
        return false;
    }
    if (n < 2) {
        return true;
    }
    const double halfStep = std::fabs(second[n - 1] - second[0]) / static_cast<double>(n - 1) / 2;
    return std::fabs(first[0] - second[0]) < halfStep && std::fabs(first[n - 1] - second[n - 1]) < halfStep;
}

bool FileExists(const std::wstring& path) {
    return Platform::GetFileAttributes(path).has_value();
}

// The spectrum's own time as time-stamp text; a time that is no calendar time counts as all zeros.
std::wstring SpectrumTimestamp(const Spectrum& spectrum) {
    Platform::SYSTEMTIME time{};
    if (!Platform::FileTimeToSystemTime(spectrum.Context().Timestamp, time)) {
        time = Platform::SYSTEMTIME{};
    }
    return Common::FormatTimestamp(time, true);
}

// The folder and the file name (without folder) of a save, made from the save parameters.
struct SaveTarget {
    std::wstring now;
    std::wstring folder;
    std::wstring fileName;
};

// Whether a file name in a folder is held by files of an earlier save, so that a new running index passes
// over it rather than replace them.
using NameTaken = std::function<bool(const std::wstring& folder, const std::wstring& fileName)>;

// Everything that can be refused without touching the file system is refused before the folder is made.
SaveTarget MakeTarget(const SaveSpectrumParametersSpc& parameters, const Common::InputVariables* variables,
                      const Spectrum& timedSpectrum, const NameTaken& taken) {
    CheckPointer(parameters.Folder);
    CheckPointer(parameters.Name);
    const Common::InputVariableMap none;
    const Common::InputVariables& values = variables != nullptr ? *variables : none;
    const std::wstring folderText = parameters.Folder->Format(values);
    const std::wstring name = AddSpcExtension(parameters.Name->Format(values));
    SaveTarget target;
    target.now = Common::GetTimestamp();
    const std::wstring stamp = parameters.FileNameMode == Common::FileNameModeSpectrumTimestamp
                                   ? SpectrumTimestamp(timedSpectrum)
                                   : target.now;
    // An unknown file name mode is refused by the naming before the folder is made; asked without a running
    // index, the naming touches no file.
    if (parameters.FileNameMode != Common::FileNameModeIncrement) {
        Common::GetFileName(name, parameters.FileNameMode, stamp, L"", false);
    }
    target.folder = Common::GetFolderName(folderText, parameters.FolderMode, target.now);
    target.fileName = parameters.FileNameMode == Common::FileNameModeIncrement
                          ? Common::GetNewIndexedFileName(
                                name, target.folder,
                                [&](const std::wstring& fileName) { return taken(target.folder, fileName); })
                          : Common::GetFileName(name, parameters.FileNameMode, stamp, target.folder, true);
    return target;
}

// The name when usable says its files may be written to; else the running index most recently taken for
// it, when usable; else a new running index that no earlier files hold.
std::wstring UsableName(const std::wstring& folder, const std::wstring& name,
                        const std::function<bool(const std::wstring&)>& usable, const NameTaken& taken) {
    if (usable(name)) {
        return name;
    }
    const std::wstring recent = Common::GetFileName(name, Common::FileNameModeIncrement, L"", folder, false);
    if (usable(recent)) {
        return recent;
    }
    return Common::GetNewIndexedFileName(
        name, folder, [&](const std::wstring& fileName) { return taken(folder, fileName); });
}

bool FileTaken(const std::wstring& folder, const std::wstring& fileName) {
    return FileExists(folder.empty() ? fileName : Common::PathCombineW(folder, fileName));
}

// A new file with the first spectrum and the others appended in order, or, when appending and the file
// exists, the spectra appended to it. Whether the file exists and its making are one step for all savers
// in the folder, so two of them never both make it and lose what the other wrote.
void SaveOrAppend(const std::wstring& folder, const std::wstring& path, const std::vector<Spectrum>& spectra,
                  const std::wstring& now, const SaveSpectrumParametersSpc& parameters,
                  const std::wstring& customInformation) {
    // Appends hold the file's own lock; savers only wait for each other when a file is made.
    const auto appendIfExists = [&] {
        if (!parameters.Append || !FileExists(path)) {
            return false;
        }
        if (spectra.size() == 1) {
            AppendOrSafeAppend(path, spectra.front(), &parameters);
        } else {
            SafeAppend(path, spectra, &parameters);
        }
        return true;
    };
    if (appendIfExists()) {
        return;
    }
    const NewFileLock lock(folder);
    // Another saver may have made the file meanwhile.
    if (appendIfExists()) {
        return;
    }
    SaveSingleFile(path, spectra.front(), now, &parameters, customInformation);
    for (std::size_t i = 1; i < spectra.size(); ++i) {
        Append(path, spectra[i], &parameters);
    }
}

// The Y unit as a user names it.
std::wstring YUnitName(Common::YUnit unit) {
    static constexpr std::array<const wchar_t*, 7> c_names = {
        L"counts",     L"counts per second", L"transmittance",         L"reflectance",
        L"absorbance", L"Kubelka-Munk",      L"percent of the maximum"};
    const auto index = static_cast<std::size_t>(unit);
    return index < c_names.size() ? c_names.at(index) : L"Y unit " + std::to_wstring(unit);
}

// Refuses, before anything is written, spectra that one SPC file cannot hold together (a message for the
// user, without source location): a file has one X and one Y unit, and, unless every sub-file has its own X
// array, one X axis for all.
void CheckOneFile(const std::vector<Spectrum>& spectra, const std::vector<std::size_t>& roles,
                  const SaveSpectrumParametersSpc& parameters) {
    static constexpr std::array<const wchar_t*, 4> c_roleNames = {L"sample", L"reference", L"dark spectrum",
                                                                  L"dark spectrum for the reference"};
    const Spectrum& first = spectra.front();
    for (std::size_t i = 1; i < spectra.size(); ++i) {
        const Spectrum& other = spectra[i];
        std::wstring reason;
        if (YUnitToYType(other.YUnit()) != YUnitToYType(first.YUnit())) {
            reason = Text::FormatString(L"the sample is in %1, the %2 in %3", YUnitName(first.YUnit()),
                                        c_roleNames.at(roles.at(i)), YUnitName(other.YUnit()));
        } else if (XUnitToXType(other.XUnit()) != XUnitToXType(first.XUnit())) {
            reason = Text::FormatString(L"the sample's X axis is in %1, the %2's in %3",
                                        Common::ToString(first.XUnit()), c_roleNames.at(roles.at(i)),
                                        Common::ToString(other.XUnit()));
        } else if (parameters.SpectrumFormat != SpectrumFormatOwnX && !SameAxis(first.X(), other.X())) {
            reason = Text::FormatString(L"the sample and the %1 have other X axes, which only spectrum "
                                        L"format 1 (an X array per sub-file) keeps apart",
                                        c_roleNames.at(roles.at(i)));
        }
        if (!reason.empty()) {
            CTavrinException(Text::FormatString(L"The spectra of the channel cannot share one SPC file: %1. "
                                                L"Save one file per role instead.",
                                                reason))
                .Throw();
        }
    }
}

} // namespace

std::wstring ApplyMaximumFileSize(const std::wstring& path, std::int64_t maximumFileSize) {
    if (Common::CanAppendToFile(path, maximumFileSize)) {
        return path;
    }
    const auto slash = path.rfind(L'/');
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    const std::wstring fileName = slash == std::wstring::npos ? path : path.substr(slash + 1);
    if (fileName.empty()) {
        return path;
    }
    const auto inFolder = [&folder](const std::wstring& name) {
        return folder.empty() ? name : Common::PathCombineW(folder, name);
    };
    return inFolder(UsableName(
        folder, fileName,
        [&](const std::wstring& name) { return Common::CanAppendToFile(inFolder(name), maximumFileSize); },
        FileTaken));
}

void AppendOrSafeAppend(const std::wstring& path, const Spectrum& spectrum,
                        const SaveSpectrumParametersSpc* parameters) {
    CheckPointer(parameters);
    if (!parameters->SafeAppendMode) {
        Append(path, spectrum, parameters);
    } else {
        SafeAppend(path, std::vector<Spectrum>{spectrum}, parameters);
    }
}

std::shared_ptr<const SaveSpectrumParametersSpc>
QuilletSpcImpl::CheckParameters(const Common::SaveSpectrumParametersBase* parameters) const {
    // The object's own parameters are held for the whole save, whatever SetParameters does meanwhile.
    const std::shared_ptr<const Common::SaveSpectrumParametersBase> chosen =
        parameters != nullptr ? std::shared_ptr<const Common::SaveSpectrumParametersBase>(
                                    std::shared_ptr<const void>(), parameters)
                              : Parameters();
    std::shared_ptr<const SaveSpectrumParametersSpc> spcParams =
        std::dynamic_pointer_cast<const SaveSpectrumParametersSpc>(chosen);
    CheckPointer(spcParams);
    using Common::FileNameModeIncrement;
    const Common::FileNameMode fileNameMode = spcParams->FileNameMode;
    CheckCondition(!spcParams->Append || fileNameMode != FileNameModeIncrement);
    return spcParams;
}

std::wstring QuilletSpcImpl::SaveSpectrum(const Spectrum& spectrum, const Common::InputVariables* variables,
                                          const Common::SaveSpectrumParametersBase* parameters,
                                          std::wstring customInformation) {
    const auto p = CheckParameters(parameters);
    const SaveTarget target = MakeTarget(*p, variables, spectrum, FileTaken);
    const std::wstring path =
        ApplyMaximumFileSize(Common::PathCombineW(target.folder, target.fileName), p->MaximumFileSize);
    SaveOrAppend(target.folder, path, {spectrum}, target.now, *p, customInformation);
    return path;
}

std::wstring QuilletSpcImpl::SaveResults(const Common::MeasurementChannelResults& results, bool oneFile,
                                         const Common::InputVariables* variables,
                                         const Common::SaveSpectrumParametersBase* parameters,
                                         Common::XUnit xUnit, std::int32_t sampleProcessing,
                                         bool darkCorrectSample, bool darkCorrectReference) {
    const auto p = CheckParameters(parameters);
    std::vector<Spectrum> spectra;
    // The role of each entry of spectra: a dark spectrum that the channel lacks (an empty one) is left
    // out with its role.
    std::vector<std::size_t> rolesSaved;
    const auto add = [&](const Spectrum& spectrum, std::size_t role) {
        spectra.push_back(spectrum.WithXUnit(xUnit));
        rolesSaved.push_back(role);
    };
    add(results.GetSample(darkCorrectSample, static_cast<Common::YUnit>(sampleProcessing), nullptr), 0);
    add(results.GetReference(darkCorrectReference), 1);
    if (const Spectrum dark = results.GetDark(); !dark.Y().empty()) {
        add(dark, 2);
    }
    if (const auto darkForReference = results.GetDarkForReference();
        darkForReference && !darkForReference->Y().empty()) {
        add(*darkForReference, 3);
    }
    if (oneFile) {
        CheckOneFile(spectra, rolesSaved, *p);
    }
    const std::size_t roles = oneFile ? 1 : spectra.size();
    const auto roleName = [&](std::size_t role, const std::wstring& name) {
        return oneFile ? name : c_rolePrefixes.at(rolesSaved.at(role)) + name;
    };
    const NameTaken anyRoleTaken = [&](const std::wstring& folder, const std::wstring& name) {
        for (std::size_t role = 0; role < roles; ++role) {
            if (FileTaken(folder, roleName(role, name))) {
                return true;
            }
        }
        return false;
    };
    const SaveTarget target = MakeTarget(*p, variables, spectra.front(), anyRoleTaken);

    // All files of one save share one name: the size rule looks at every file that would be written,
    // and when one of them may not be, all move to the next running index together.
    const auto rolePath = [&](std::size_t role, const std::wstring& name) {
        return Common::PathCombineW(target.folder, roleName(role, name));
    };
    const std::wstring fileName = UsableName(
        target.folder, target.fileName,
        [&](const std::wstring& name) {
            for (std::size_t role = 0; role < roles; ++role) {
                if (!Common::CanAppendToFile(rolePath(role, name), p->MaximumFileSize)) {
                    return false;
                }
            }
            return true;
        },
        anyRoleTaken);

    if (oneFile) {
        const std::wstring path = rolePath(0, fileName);
        SaveOrAppend(target.folder, path, spectra, target.now, *p, results.CustomInformation());
        return path;
    }
    for (std::size_t role = 0; role < spectra.size(); ++role) {
        SaveOrAppend(target.folder, rolePath(role, fileName), {spectra[role]}, target.now, *p,
                     results.CustomInformation());
    }
    return rolePath(0, fileName);
}

} // namespace Tavrin::Kyt::QuilletSpc
