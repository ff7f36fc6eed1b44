#include "quilletspcimpl.h"

#include "binarylog.h"
#include "diagnostics/tavrinexception.h"
#include "loadall.h"
#include "records/spcrecords.h"
#include "singlefileloader.h"
#include "spcextension.h"
#include "spcfilereader.h"
#include "spectrum.h"
#include "usermessages.h"

#include <cstdint>

namespace Tavrin::Kyt::QuilletSpc {

static_assert(QuilletSpcImpl::m_currentVersionBinaryLog == c_binaryLogVersion);

QuilletSpcImpl::QuilletSpcImpl() : m_parameters(std::make_shared<SaveSpectrumParametersSpc>()) {}

std::shared_ptr<Common::SaveSpectrumParametersBase> QuilletSpcImpl::GetParameters() const {
    return Parameters();
}

std::shared_ptr<SaveSpectrumParametersSpc> QuilletSpcImpl::Parameters() const {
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

std::vector<Common::Spectrum> QuilletSpcImpl::LoadAll(std::wstring fileName, const bool* stop) {
    return LoadAllSpectra(fileName, stop, TAVRIN_CHECK_SITE());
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

// Defined here with Load: its check names this function and source, as hosts know them.
Common::Spectrum LoadSpectrum(std::span<const std::byte> binaryLog) {
    return DecodeBinaryLog(binaryLog, TAVRIN_CHECK_SITE());
}

} // namespace Tavrin::Kyt::QuilletSpc
