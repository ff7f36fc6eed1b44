// The save parameters of the SPC plug-in. They live in the shared library, not in the module, because
// hosts receive, cast and hand them back: their type must be the same on both sides.
#pragma once

#include "savespectrumparametersbase.h"

#include <cstdint>

namespace Tavrin::Kyt::QuilletSpc {

// How the X values are stored; the appender treats any other value as SpectrumFormatCommonX.
enum SpectrumFormat : std::int32_t {
    SpectrumFormatEvenX = 0,   // Y values only, X evenly spaced from the first to the last X
    SpectrumFormatOwnX = 1,    // explicit X, and every appended spectrum keeps its own X array
    SpectrumFormatCommonX = 2, // one explicit X array shared by all sub-files
};

class SaveSpectrumParametersSpc : public Common::SaveSpectrumParametersBase {
public:
    SaveSpectrumParametersSpc() = default;

    std::wstring GetTypeName() const override { return L"SaveSpectrumParametersSpc"; }
    void WriteXml(Common::XmlWriter& writer) const override;
    void ReadXml(Common::XmlReader& reader) override;
    std::wstring GetFileIo() const override { return L"Spc"; }
    std::shared_ptr<Common::SaveSpectrumParametersBase> Clone() const override;

    QuilletSpc::SpectrumFormat SpectrumFormat = SpectrumFormatCommonX;
    bool SafeAppendMode = false;
};

} // namespace Tavrin::Kyt::QuilletSpc
