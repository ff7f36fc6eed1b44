#include "quilletspcimpl.h"

#include "missingoperation.h"
#include "spectrum.h"

namespace Tavrin::Kyt::QuilletSpc {

QuilletSpcImpl::QuilletSpcImpl() : m_parameters(std::make_shared<SaveSpectrumParametersSpc>()) {}

std::wstring QuilletSpcImpl::SaveResults(const Common::MeasurementChannelResults& /*results*/,
                                         bool /*oneFile*/, const Common::InputVariables* /*variables*/,
                                         const Common::SaveSpectrumParametersBase* /*parameters*/,
                                         Common::XUnit /*xUnit*/, std::int32_t /*sampleProcessing*/,
                                         bool /*darkCorrectSample*/, bool /*darkCorrectReference*/) {
    TAVRIN_MISSING_OPERATION(L"QuilletSpcImpl::SaveResults", L"the save driver");
}

std::wstring QuilletSpcImpl::SaveSpectrum(const Common::Spectrum& /*spectrum*/,
                                          const Common::InputVariables* /*variables*/,
                                          const Common::SaveSpectrumParametersBase* /*parameters*/,
                                          std::wstring /*customInformation*/) {
    TAVRIN_MISSING_OPERATION(L"QuilletSpcImpl::SaveSpectrum", L"the save driver");
}

std::shared_ptr<Common::SaveSpectrumParametersBase> QuilletSpcImpl::GetParameters() const {
    return m_parameters;
}

void QuilletSpcImpl::SetParameters(std::shared_ptr<Common::SaveSpectrumParametersBase> parameters) {
    auto sp = std::dynamic_pointer_cast<SaveSpectrumParametersSpc>(std::move(parameters));
    CheckPointer(sp);
    m_parameters = std::move(sp);
}

Common::Spectrum QuilletSpcImpl::Load(std::wstring /*fileName*/) {
    TAVRIN_MISSING_OPERATION(L"QuilletSpcImpl::Load", L"the single-file loader");
}

std::vector<Common::Spectrum> QuilletSpcImpl::LoadAll(std::wstring /*fileName*/, const bool* /*stop*/) {
    TAVRIN_MISSING_OPERATION(L"QuilletSpcImpl::LoadAll", L"the multi-spectrum loader");
}

} // namespace Tavrin::Kyt::QuilletSpc
