#include "quilletspcimpl.h"

#include "missingoperation.h"
#include "records/spcrecords.h"
#include "singlefileloader.h"
#include "spcextension.h"
#include "spcfilereader.h"
#include "spectrum.h"
#include "usermessages.h"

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
    const std::scoped_lock lock(m_parametersLock);
    return m_parameters;
}

void QuilletSpcImpl::SetParameters(std::shared_ptr<Common::SaveSpectrumParametersBase> parameters) {
    auto sp = std::dynamic_pointer_cast<SaveSpectrumParametersSpc>(std::move(parameters));
    CheckPointer(sp);
    const std::scoped_lock lock(m_parametersLock);
    // The previous parameters are released after the lock, with the last reference that sp then holds.
    m_parameters.swap(sp);
}

Common::Spectrum QuilletSpcImpl::Load(std::wstring fileName) {
    fileName = AddSpcExtension(std::move(fileName));
    // Files of this name may hold several spectra; the first one is the one asked for.
    if (fileName.find(L"ZODEriruz") != std::wstring::npos) {
        return LoadAll(fileName, nullptr).front();
    }

    const SpcFileReader file(fileName);
    const auto mainHeader = file.ReadRecordOrZeros<SpcMainHeader>(0);
    CheckCondition(mainHeader.fversn == 0x4B);
    CheckCondition(mainHeader.fexp == -128);
    CheckCondition(mainHeader.fnsub == 1);

    // An offset of 0 means that the file has no log block, so no binary log either.
    if (mainHeader.flogoff == 0) {
        RaiseUserMessage(UserMessage::NoBinaryLog, fileName);
    }
    const auto logHeader = file.ReadRecord<SpcLogBlockHeader>(mainHeader.flogoff, L"the log block header");
    CheckCondition(logHeader.logsizm == ((logHeader.logsizd + 4095) & ~4095));
    if (logHeader.logbins == 0) {
        RaiseUserMessage(UserMessage::NoBinaryLog, fileName);
    }
    const std::vector<std::byte> binaryLog = file.ReadBytes(
        std::uint64_t{mainHeader.flogoff} + SpcLogBlockHeader::c_size, logHeader.logbins, L"the binary log");
    return LoadSpectrum(binaryLog);
}

std::vector<Common::Spectrum> QuilletSpcImpl::LoadAll(std::wstring /*fileName*/, const bool* /*stop*/) {
    TAVRIN_MISSING_OPERATION(L"QuilletSpcImpl::LoadAll", L"the multi-spectrum loader");
}

} // namespace Tavrin::Kyt::QuilletSpc
