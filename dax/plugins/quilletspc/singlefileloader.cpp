#include "singlefileloader.h"

#include "diagnostics/tavrinexception.h"
#include "quilletspcimpl.h"
#include "records/littleendian.h"
#include "spectrum.h"
#include "spectrumstream.h"

#include <cstdint>
#include <istream>
#include <streambuf>

namespace Tavrin::Kyt::QuilletSpc {

namespace {

// A read-only stream buffer over bytes that it does not own, so that the stream reads them in place.
class ByteViewBuffer : public std::streambuf {
public:
    explicit ByteViewBuffer(std::span<const std::byte> bytes) {
        // The get area is never written through: std::streambuf only needs non-const pointers.
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
        setg(begin, begin, begin + bytes.size());
    }
};

} // namespace

Common::Spectrum LoadSpectrum(std::span<const std::byte> binaryLog) {
    constexpr std::size_t c_versionSize = sizeof(std::int32_t);
    const std::int32_t version =
        binaryLog.size() >= c_versionSize ? LoadLittleEndian<std::int32_t>(binaryLog, 0) : std::int32_t{0};
    CheckCondition(version > 0 && version <= QuilletSpcImpl::m_currentVersionBinaryLog);
    ByteViewBuffer buffer(binaryLog.subspan(c_versionSize));
    std::istream stream(&buffer);
    Common::Spectrum spectrum;
    stream >> spectrum;
    return spectrum;
}

} // namespace Tavrin::Kyt::QuilletSpc
