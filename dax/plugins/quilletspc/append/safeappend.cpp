#include "append/safeappend.h"

#include "append/appender.h"
#include "diagnostics/statedcheck.h"
#include "diagnostics/tavrinexception.h"
#include "pathhelper.h"
#include "platform/filecopy.h"
#include "platform/filelock.h"
#include "platform/filereplace.h"
#include "platform/files.h"
#include "platform/interruptedappend.h"
#include "platform/temporaryfile.h"
#include "platform/unicode.h"
#include "spectrum.h"
#include "usermessages.h"

#include <cstddef>
#include <filesystem>
#include <system_error>

namespace Tavrin::Kyt::QuilletSpc {

using namespace Common;

void SafeAppend(std::wstring fileName, const std::vector<Spectrum>& spectra,
                const SaveSpectrumParametersSpc* parameters) {
    CheckPointer(parameters);
    const std::wstring& name = fileName;
    if (!parameters->SafeAppendMode) {
        for (const Spectrum& spectrum : spectra) {
            Append(name, spectrum, parameters);
        }
        return;
    }

    CheckConditionStated(Platform::GetFileAttributes(name).has_value(), "PathFileExists(name.c_str())");
    Platform::FileTarget target = Platform::TargetOf(name);
    std::error_code error;
    // As the platform's full path: "." and ".." parts are taken out before the length counts.
    const std::filesystem::path fullPath = std::filesystem::absolute(target.path, error).lexically_normal();
    const std::size_t result = error ? 0 : Platform::ToUtf16(Platform::FromSystemPath(fullPath)).size();
    const bool filePart = fullPath.has_filename();
    CheckConditionStated(result && result < MAX_PATH && filePart, "result && result < MAX_PATH && filePart");
    const std::wstring folder = Platform::FromSystemPath(fullPath.parent_path());

    // Held until the copy has taken the file's place: a writer waiting for it then opens the new file.
    auto lock = Platform::FileLock::Open(std::move(target), Platform::FileAccess::ReadWrite,
                                         Platform::FileDisposition::OpenExisting,
                                         Platform::LockKind::Exclusive, error);
    if (!lock.has_value()) {
        RaiseUserMessage(UserMessage::CannotOpenForOutput, name, error);
    }
    Platform::RollBackInterruptedAppend(*lock);
    // The copy goes beside the file that the name leads to, to be renamed over it; where a rename would
    // change what others see of that file, its content is written back in place, and the copy may lie
    // in the system's folder for temporary files when the file's own folder takes no new entry.
    const std::filesystem::path& resolved = lock->Target().resolved;
    const bool inPlace = Platform::MustReplaceInPlace(Platform::GatherReplacementFacts(resolved));
    const auto makeCopy = [&]() -> std::optional<Platform::TemporaryFile> {
        auto beside = Platform::TemporaryFile::Create(
            resolved.has_parent_path() ? Platform::FromSystemPath(resolved.parent_path()) : folder, "TMP",
            error);
        if (beside.has_value() || !inPlace) {
            return beside;
        }
        return Platform::TemporaryFile::Create(
            Platform::FromSystemPath(std::filesystem::temp_directory_path()), "TMP", error);
    };
    auto temporary = makeCopy();
    CheckConditionStated(temporary.has_value(),
                         "GetTempFileName(path.data(), L\"TMP\", 0, tempFileName.data())");

    Platform::CopyFileContent(lock->File(), temporary->File(), name);
    for (const Spectrum& spectrum : spectra) {
        Append(temporary->Path(), spectrum, parameters);
    }
    if (inPlace) {
        Platform::ReplaceFileContent(name, Platform::ReadAll(temporary->File()), &*lock);
    } else {
        temporary->Replace(Platform::FromSystemPath(resolved));
    }
}

} // namespace Tavrin::Kyt::QuilletSpc
