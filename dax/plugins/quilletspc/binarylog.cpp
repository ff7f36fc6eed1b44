#include "binarylog.h"

#include "byteviewbuffer.h"
#include "records/littleendian.h"
#include "spectrum.h"
#include "spectrumstream.h"

#include <gsl/narrow>

#include <array>
#include <istream>
#include <ostream>
#include <streambuf>

namespace Tavrin::Kyt::QuilletSpc {

namespace {

constexpr std::size_t c_versionSize = sizeof(std::int32_t);

// An output stream buffer that appends to a string, so that the spectrum stream lands in the file content
// without a copy.
class AppendingBuffer : public std::streambuf {
public:
    explicit AppendingBuffer(std::string& target) : m_target(target) {}

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            m_target.push_back(traits_type::to_char_type(c));
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        m_target.append(bytes, gsl::narrow<std::size_t>(count));
        return count;
    }

private:
    std::string& m_target;
};

} // namespace

bool HasBinaryLog(const Common::Spectrum& spectrum) noexcept {
    return spectrum.AcquisitionParameters() != nullptr && spectrum.SpectrometerProperties() != nullptr;
}

void AppendBinaryLog(std::string& content, const Common::Spectrum& spectrum) {
    if (!HasBinaryLog(spectrum)) {
        return;
    }
    AppendingBuffer buffer(content);
    std::ostream stream(&buffer);
    std::array<std::byte, c_versionSize> version{};
    StoreLittleEndian(version, 0, c_binaryLogVersion);
    stream.write(reinterpret_cast<const char*>(version.data()), version.size());
    stream << spectrum;
}

Common::Spectrum DecodeBinaryLog(std::span<const std::byte> binaryLog, const CheckSite& site) {
    const std::int32_t version =
        binaryLog.size() >= c_versionSize ? LoadLittleEndian<std::int32_t>(binaryLog, 0) : std::int32_t{0};
    CheckConditionStatedAt(site, version > 0 && version <= c_binaryLogVersion,
                           "version > 0 && version <= QuilletSpcImpl::m_currentVersionBinaryLog");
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
