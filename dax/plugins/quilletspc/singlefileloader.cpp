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

// A read-only stream buffer over bytes that it does not own, so that the stream reads them in place. It
// can seek, so that the stream reader checks counts against the bytes that remain before it allocates.
class ByteViewBuffer : public std::streambuf {
public:
    explicit ByteViewBuffer(std::span<const std::byte> bytes) {
        // The get area is never written through: std::streambuf only needs non-const pointers.
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
        setg(begin, begin, begin + bytes.size());
    }

protected:
    pos_type seekoff(off_type offset, std::ios::seekdir direction, std::ios::openmode which) override {
        const off_type base = direction == std::ios::beg   ? 0
                              : direction == std::ios::cur ? gptr() - eback()
                                                           : egptr() - eback();
        const off_type target = base + offset;
        if ((which & std::ios::in) == 0 || target < 0 || target > egptr() - eback()) {
            return pos_type(off_type(-1));
        }
        setg(eback(), eback() + target, egptr());
        return pos_type(target);
    }
    pos_type seekpos(pos_type position, std::ios::openmode which) override {
        return seekoff(off_type(position), std::ios::beg, which);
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
    // The empty spectrum for loading, made once: the stream reader replaces every part of it that the stream
    // holds with new objects (vectors and descriptors included), so a copy shares nothing with the result,
    // and making it anew would ask for the computer name and the clock on every load.
    static const Common::Spectrum c_emptySpectrum;
    Common::Spectrum spectrum = c_emptySpectrum;
    stream >> spectrum;
    return spectrum;
}

} // namespace Tavrin::Kyt::QuilletSpc
