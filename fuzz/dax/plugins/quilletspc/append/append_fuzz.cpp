// Arbitrary bytes as the file that a spectrum is appended to, in each spectrum format: the append either
// raises CTavrinException and leaves the bytes as they were, or grows the file; any other exception, a
// crash, a changed file after a refusal or an allocation beyond the input ends the run.
#include "append/appender.h"
#include "savespectrumparametersspc.h"

#include "context.h"
#include "diagnostics/tavrinexception.h"
#include "platform/filetime.h"
#include "spectrometerdescription.h"
#include "spectrum.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace Tavrin::Kyt;

// A file in memory, named through this process's descriptor table, so that no disk is involved.
class MemoryFile {
public:
    MemoryFile() : m_fd(::memfd_create("fuzz_append", MFD_CLOEXEC)) {
        if (m_fd < 0) {
            std::abort();
        }
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    ~MemoryFile() { ::close(m_fd); }

    std::wstring Name() const { return L"/proc/self/fd/" + std::to_wstring(m_fd); }

    void Set(const std::uint8_t* data, std::size_t size) const {
        if (::ftruncate(m_fd, 0) != 0 ||
            (size > 0 && ::pwrite(m_fd, data, size, 0) != static_cast<ssize_t>(size))) {
            std::abort();
        }
    }

    std::string Content() const {
        struct stat status {};
        if (::fstat(m_fd, &status) != 0) {
            std::abort();
        }
        std::string content(static_cast<std::size_t>(status.st_size), '\0');
        if (!content.empty() && ::pread(m_fd, content.data(), content.size(), 0) != status.st_size) {
            std::abort();
        }
        return content;
    }

private:
    int m_fd;
};

// Three points from 850 nm on, as the seed files hold them.
Common::Spectrum MakeSpectrum() {
    auto description = std::make_shared<Common::SpectrometerDescription>();
    description->SpectrometerType = Common::SpectrometerTypeModel01;
    Tavrin::Platform::FILETIME time;
    Tavrin::Platform::SystemTimeToFileTime({2024, 3, 0, 5, 14, 8, 0, 0}, time);
    return Common::Spectrum(Common::YUnitCounts, {1.0, 2.0, 3.0}, Common::Context(time, L"fuzz"), description,
                            nullptr, nullptr, 21.5)
        .WithX(Common::XUnitNanometers, {850.0, 852.5, 855.0});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const MemoryFile file;
    static const Common::Spectrum spectrum = MakeSpectrum();
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (const auto format : {QuilletSpc::SpectrumFormatEvenX, QuilletSpc::SpectrumFormatOwnX,
                              QuilletSpc::SpectrumFormatCommonX}) {
        file.Set(data, size);
        QuilletSpc::SaveSpectrumParametersSpc parameters;
        parameters.SpectrumFormat = format;
        try {
            QuilletSpc::Append(file.Name(), spectrum, &parameters);
            if (file.Content().size() <= size) {
                std::abort();
            }
        } catch (const Tavrin::CTavrinException&) {
            if (file.Content() != input) {
                std::abort();
            }
        }
    }
    return 0;
}
