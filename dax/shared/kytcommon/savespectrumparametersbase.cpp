#include "savespectrumparametersbase.h"

#include "missingoperation.h"

namespace Tavrin::Kyt::Common {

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

std::shared_ptr<SaveSpectrumParametersBase> SaveSpectrumParametersBase::Clone() const {
    return std::make_shared<SaveSpectrumParametersBase>(*this);
}

void SaveSpectrumParametersBase::WriteXml(XmlWriter& /*writer*/) const {
    TAVRIN_MISSING_OPERATION(L"SaveSpectrumParametersBase::WriteXml", L"the XML archive");
}

void SaveSpectrumParametersBase::ReadXml(XmlReader& /*reader*/) {
    TAVRIN_MISSING_OPERATION(L"SaveSpectrumParametersBase::ReadXml", L"the XML archive");
}

} // namespace Tavrin::Kyt::Common
