// The save parameters common to all file plug-ins: where and how spectra are saved.
#pragma once

#include "dyncreate.h"
#include "stringformatter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tavrin::Kyt::Common {

enum FileNameMode : std::int32_t {
    FileNameModeName = 0,
    FileNameModeIncrement = 1,
    FileNameModeTimestamp = 2,
    FileNameModeTimestampMilliseconds = 3,
    FileNameModeSpectrumTimestamp = 4,
};

enum FolderMode : std::int32_t {
    FolderModeFixed = 0,
    FolderModeHourMinute = 1,
    FolderModeDayHour = 2,
    FolderModeDay = 3,
    FolderModeWeek = 4,
    FolderModeMonth = 5,
    FolderModeYear = 6,
    FolderModeMinuteSecond = 7,
};

class SaveSpectrumParametersBase : public ParametersBase {
public:
    SaveSpectrumParametersBase();
    SaveSpectrumParametersBase(Common::FileNameMode fileNameMode, Common::FolderMode folderMode,
                               const std::wstring& nameFormat, const std::wstring& folderFormat,
                               std::int64_t maximumFileSize);

    std::wstring GetTypeName() const override { return L"SaveSpectrumParametersBase"; }
    void WriteXml(XmlWriter& writer) const override;
    void ReadXml(XmlReader& reader) override;
    // The variables of Name, then those of Folder, duplicates kept.
    std::vector<std::wstring> GetInputVariables() const override;
    // The format key of the file plug-in these parameters belong to.
    virtual std::wstring GetFileIo() const;
    // A copy that shares the Name and Folder formatters with this object.
    virtual std::shared_ptr<SaveSpectrumParametersBase> Clone() const;

    Common::FileNameMode FileNameMode = FileNameModeName;
    Common::FolderMode FolderMode = FolderModeFixed;
    std::shared_ptr<StringFormatter> Name;
    std::shared_ptr<StringFormatter> Folder;
    bool Append = false;
    std::int64_t MaximumFileSize = -1;
};

} // namespace Tavrin::Kyt::Common
