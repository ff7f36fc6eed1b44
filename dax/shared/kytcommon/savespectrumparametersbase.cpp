/*
 * Holds the naming settings for saving a spectrum: file name and folder modes, a name formatter, a
 * folder formatter and a maximum file size. GetInputVariables gathers the variables of both
 * formatters, and Clone copies the object.
 */
#include "savespectrumparametersbase.h"

#include "diagnostics/tavrinexception.h"

namespace Tavrin::Kyt::Common {

// Even the default object gets two empty formatters, so Name and Folder start out non-null.
SaveSpectrumParametersBase::SaveSpectrumParametersBase()
    : Name(std::make_shared<StringFormatter>()), Folder(std::make_shared<StringFormatter>()) {}

SaveSpectrumParametersBase::SaveSpectrumParametersBase(Common::FileNameMode fileNameMode,
                                                       Common::FolderMode folderMode,
                                                       const std::wstring& nameFormat,
                                                       const std::wstring& folderFormat,
                                                       std::int64_t maximumFileSize)
    : FileNameMode(fileNameMode), FolderMode(folderMode), Name(std::make_shared<StringFormatter>(nameFormat)),
      Folder(std::make_shared<StringFormatter>(folderFormat)), MaximumFileSize(maximumFileSize) {}

std::vector<std::wstring> SaveSpectrumParametersBase::GetInputVariables() const {
    std::vector<std::wstring> variables;
    // Name's variables come before Folder's and duplicates are kept; a formatter that has been set
    // to null is skipped.
    for (const auto* formatter : {Name.get(), Folder.get()}) {
        if (formatter != nullptr) {
            variables.insert(variables.end(), formatter->InputVariables.begin(),
                             formatter->InputVariables.end());
        }
    }
    return variables;
}

std::wstring SaveSpectrumParametersBase::GetFileIo() const {
    CTavrinException(L"not implemented").SetLocation(TAVRIN_LOCATION()).Throw();
}

// make_shared of the base type copies only the base part, so each derived type needs its own
// override to keep its type and fields.
std::shared_ptr<SaveSpectrumParametersBase> SaveSpectrumParametersBase::Clone() const {
    return std::make_shared<SaveSpectrumParametersBase>(*this);
}

} // namespace Tavrin::Kyt::Common
