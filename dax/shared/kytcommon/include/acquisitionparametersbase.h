// How a spectrum was acquired: the number of averaged scans and the integration time.
#pragma once

#include "dyncreate.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Tavrin::Kyt::Common {

class AcquisitionParametersBase : public ParametersBase {
public:
    static constexpr std::int32_t m_currentVersion = 1;

    // The loader's default: 0.001 s and one scan.
    AcquisitionParametersBase() = default;
    // An average that is not above 0 is stored as 1.
    AcquisitionParametersBase(double integrationTime, std::int32_t average);

    std::wstring GetTypeName() const override;
    void WriteXml(XmlWriter& writer) const override;
    void ReadXml(XmlReader& reader) override;
    virtual std::shared_ptr<AcquisitionParametersBase> Clone() const;

    std::int32_t Average = 1;
    double IntegrationTime = 0.001; // seconds
};

} // namespace Tavrin::Kyt::Common
