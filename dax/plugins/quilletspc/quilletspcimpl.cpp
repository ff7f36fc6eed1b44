#include "quilletspcimpl.h"

#include "byteviewbuffer.h"
#include "diagnostics/tavrinexception.h"
#include "records/littleendian.h"
#include "records/spcrecords.h"
#include "singlefileloader.h"
#include "spcextension.h"
#include "spcfilereader.h"
#include "spectrum.h"
#include "spectrumstream.h"
#include "usermessages.h"

#include <cstdint>
#include <istream>

namespace Tavrin::Kyt::QuilletSpc {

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

// Defined here with Load, whose source its checks name.
Common::Spectrum LoadSpectrum(std::span<const std::byte> binaryLog) {
    constexpr std::size_t c_versionSize = sizeof(std::int32_t);
    const std::int32_t version =
        binaryLog.size() >= c_versionSize ? LoadLittleEndian<std::int32_t>(binaryLog, 0) : std::int32_t{0};
    CheckCondition(version > 0 && version <= QuilletSpcImpl::m_currentVersionBinaryLog);
    ByteViewBuffer buffer(binaryLog.subspan(c_versionSize));
    std::istream stream(&buffer);
    // The empty spectrum for loading, made once: the stream reader replaces every part of it that the stream
    // holds with new objects (vectors and descriptors included), so a copy shares nothing with the result,
    // and making it anew would ask for the computer name and the clock on every load.
    static const Common::Spectrum c_emptySpectrum;
    Common::Spectrum spectrum = c_emptySpectrum;
    stream >> spectrum;
    return spectrum;
}

} // namespace Tavrin::Kyt::QuilletSpc
