// Loading every sub-file of an SPC file: Y values, X values (evenly spaced, common or per sub-file), a time
// and a temperature per sub-file, and the descriptors from the log text, or from the binary log where
// the text lacks them.
#include "loadall.h"

#include "conversion/codemaps.h"
#include "conversion/logtextreader.h"
#include "diagnostics/checksite.h"
#include "diagnostics/tavrinexception.h"
#include "pathhelper.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/filetime.h"
#include "platform/hugepageroom.h"
#include "records/spcdate.h"
#include "records/spcfloats.h"
#include "records/spclayout.h"
#include "records/spcrecords.h"
#include "singlefileloader.h"
#include "spcfilereader.h"
#include "spectrum.h"
#include "text/tavrintext.h"

#include <gsl/narrow>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {

using namespace Common;

namespace {

using WORD = std::uint16_t;
using std::numeric_limits;

constexpr std::uint64_t c_floatSize = 4;
constexpr double c_millisecondsPerSecond = 1e3;
constexpr std::int64_t c_ticksPerMillisecond = 10'000;

// What the log block gives every spectrum of the file, made once and shared by all of them, so that the
// memory of a load stays proportional to the file whatever the length of its texts.
struct Descriptors {
    std::shared_ptr<const AcquisitionParametersBase> acquisition;
    std::shared_ptr<const SpectrometerDescription> description;
    std::shared_ptr<const SpectrometerProperties> properties;
    std::shared_ptr<const Context> context;
    std::shared_ptr<const ResamplingParameters> resampling;
    std::vector<Operation> operations;
    double sensorTemperature = numeric_limits<double>::quiet_NaN();
    // The first spectrum's own time, to which each sub-file's Z seconds are added; none when the file
    // holds no time.
    std::optional<std::uint64_t> firstTime;
    // The first spectrum's exact temperature, where the binary log holds it; the sub-file header holds a
    // float.
    std::optional<double> firstTemperature;
};

// A file of this module: the binary log holds every descriptor of the first spectrum exactly, so the text,
// which holds six significant digits and no line breaks, adds nothing.
Descriptors DescriptorsFrom(const Spectrum& binary) {
    Descriptors descriptors;
    descriptors.acquisition = binary.AcquisitionParameters();
    descriptors.description = binary.SpectrometerDescription();
    descriptors.properties = binary.SpectrometerProperties();
    descriptors.context = binary.SharedContext();
    descriptors.resampling = std::make_shared<ResamplingParameters>(binary.ResamplingParameters());
    descriptors.operations = binary.Operations();
    descriptors.sensorTemperature = binary.SensorTemperature();
    if (const std::uint64_t time = Platform::ToUInt64(binary.Timestamp()); time != 0) {
        descriptors.firstTime = time;
    }
    descriptors.firstTemperature = binary.SensorTemperature();
    return descriptors;
}

// A file without binary log, of another program or of a spectrum without acquisition parameters: what the
// text holds.
Descriptors DescriptorsFrom(std::string_view text) {
    const LogTextLines lines(text);
    const double integrationTime = IntegrationTimeFromLogText(lines);
    const std::int32_t average = AverageFromLogText(lines);
    Descriptors descriptors;
    descriptors.properties = PropertiesFromLogText(lines);
    descriptors.description = DescriptionFromLogText(lines);
    descriptors.context = ContextFromLogText(lines);
    descriptors.resampling = ResamplingFromLogText(lines);
    descriptors.operations = OperationsFromLogText(lines);
    descriptors.sensorTemperature = SensorTemperatureFromLogText(lines);
    // Inequality, so that a NaN integration time counts as given.
    if (integrationTime != 0.0 && average != 0) {
        descriptors.acquisition = std::make_shared<AcquisitionParametersBase>(integrationTime, average);
    }
    if (const auto time = TimestampFromLogText(lines)) {
        descriptors.firstTime = Platform::ToUInt64(*time);
    }
    return descriptors;
}

// The descriptors of the text, naming the file, the key and the value of a number that cannot be read.
Descriptors DescriptorsFromText(std::string_view text, const std::wstring& path, const CheckSite& site) {
    try {
        return DescriptorsFrom(text);
    } catch (const LogTextNumberError& error) {
        CTavrinException(
            Text::FormatString(error.OutOfRange()
                                   ? L"The log text of %1 holds a number out of range for %2: '%3'."
                                   : L"The log text of %1 holds no number for %2: '%3'.",
                               path, Platform::FromAnsi(error.Key()), Platform::FromAnsi(error.Value())))
            .SetLocation(LocationOf(site))
            .Throw();
    }
}

// Files of other programs may declare more log text than they hold, so it is read up to the end of the
// file.
std::string LogText(const SpcFileReader& file, std::uint32_t logOffset, const SpcLogBlockHeader& logHeader) {
    const auto range = LogTextRange(logOffset, logHeader);
    if (!range) {
        return {};
    }
    const std::vector<std::byte> bytes = file.ReadBytesUpToEnd(range->offset, range->length);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// count floats from offset as doubles; the floats pass through scratch, which keeps its capacity.
std::vector<double> ReadFloats(const SpcFileReader& file, std::uint64_t offset, std::uint64_t count,
                               std::vector<float>& scratch, std::wstring_view what) {
    file.RequireBytes(offset, count * c_floatSize, what);
    scratch.resize(gsl::narrow<std::size_t>(count));
    file.ReadInto(offset, std::as_writable_bytes(std::span(scratch)), what);
    return WidenSpcFloats(scratch);
}

// Raises the file's cut-short failure when it does not hold count bytes from offset; the text that names
// the part of sub-file i is made only then.
void RequireSubfileBytes(const SpcFileReader& file, std::uint64_t offset, std::uint64_t count,
                         std::wstring_view part, std::uint32_t i) {
    if (offset > file.Size() || count > file.Size() - offset) {
        file.RequireBytes(offset, count,
                          Text::FormatString(L"%1 of sub-file %2", std::wstring(part), std::to_wstring(i)));
    }
}

// The first spectrum's time plus the sub-file's Z seconds, to the millisecond that the float holds: the
// Z value is a float of seconds, so its bits next to the millisecond are noise. A Z value that is no number
// or takes the time out of the file-time range leaves the sub-file at the first time; without a first time
// the sub-file has none either (0).
Platform::FILETIME SubfileTime(std::optional<std::uint64_t> firstTime, float seconds) {
    if (!firstTime) {
        return Platform::FILETIME{};
    }
    const double milliseconds = std::round(static_cast<double>(seconds) * c_millisecondsPerSecond);
    constexpr double c_millisecondsLimit = 0x1p50; // far beyond the last file time
    if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > c_millisecondsLimit) {
        return Platform::FileTimeFromUInt64(*firstTime);
    }
    // The first time is the file's word and may lie anywhere in 64 bits.
    std::int64_t ticks = 0;
    std::uint64_t time = 0;
    if (__builtin_mul_overflow(static_cast<std::int64_t>(milliseconds), c_ticksPerMillisecond, &ticks) ||
        __builtin_add_overflow(*firstTime, ticks, &time)) {
        return Platform::FileTimeFromUInt64(*firstTime);
    }
    return Platform::FileTimeFromUInt64(time);
}

// The stop flag may be set from another thread while the load runs.
bool StopRequested(const bool* stop) noexcept {
    return stop != nullptr && __atomic_load_n(stop, __ATOMIC_RELAXED);
}

// The main header, after the checks that make it one of the module's files, and the units of its codes.
struct CheckedHeader {
    SpcMainHeader header;
    XUnit xUnit;
    YUnit yUnit;
};

CheckedHeader ReadMainHeader(const SpcFileReader& file, const CheckSite& site) {
    const auto mainHeader = file.ReadRecordOrZeros<SpcMainHeader>(0);
    CheckConditionAt(site, 0x4B == mainHeader.fversn);
    CheckConditionAt(site, numeric_limits<WORD>::max() >= mainHeader.fnsub);
    const bool multi = (mainHeader.ftflgs & TMULTI) != 0;
    CheckConditionStatedAt(site, (multi && 1 < mainHeader.fnsub) || (!multi && 1 == mainHeader.fnsub),
                           "(mainHeader.ftflgs & TMULTI) && 1 < mainHeader.fnsub || !(mainHeader.ftflgs & "
                           "TMULTI) && 1 == mainHeader.fnsub");
    CheckConditionAt(site, -128 == mainHeader.fexp);
    CheckConditionAt(site, SPCNIR == mainHeader.fexper || SPCGEN == mainHeader.fexper);
    const XUnit xUnit = XTypeToXUnit(mainHeader.fxtype);
    const YUnit yUnit = YTypeToYUnit(mainHeader.fytype);
    CheckConditionAt(site, mainHeader.fwplanes == 0 || mainHeader.fwplanes == 1);
    CheckConditionAt(site, mainHeader.fwinc == 0);
    return {mainHeader, xUnit, yUnit};
}

// The descriptors of the log block, the time of the file date where the block gives none.
Descriptors ReadDescriptors(const SpcFileReader& file, const SpcMainHeader& mainHeader,
                            const std::wstring& path, const CheckSite& site) {
    Descriptors descriptors;
    if (mainHeader.flogoff != 0) {
        const auto logHeader =
            file.ReadRecord<SpcLogBlockHeader>(mainHeader.flogoff, L"the log block header");
        CheckConditionAt(site, logHeader.logsizm == ((logHeader.logsizd + 4095) & ~4095));
        if (std::uint64_t{logHeader.logsizd} < std::uint64_t{SpcLogBlockHeader::c_size} + logHeader.logbins) {
            CTavrinException(
                Text::FormatString(
                    L"The log block of %1 is damaged: its size (%2 bytes) is less than its header "
                    L"and its binary log (64 + %3 bytes).",
                    path, std::to_wstring(logHeader.logsizd), std::to_wstring(logHeader.logbins)))
                .SetLocation(LocationOf(site))
                .Throw();
        }
        if (logHeader.logbins != 0) {
            descriptors = DescriptorsFrom(
                LoadSpectrum(file.ReadBytes(std::uint64_t{mainHeader.flogoff} + SpcLogBlockHeader::c_size,
                                            logHeader.logbins, L"the binary log")));
        } else {
            descriptors = DescriptorsFromText(LogText(file, mainHeader.flogoff, logHeader), path, site);
        }
    }
    // Files of other programs have their time only in the file date, to the minute.
    if (!descriptors.firstTime) {
        if (const std::uint64_t fileDate = FileTimeOfSpcDate(mainHeader.fdate); fileDate != 0) {
            descriptors.firstTime = fileDate;
        }
    }
    if (!descriptors.description) {
        descriptors.description = std::make_shared<SpectrometerDescription>();
    }
    if (!descriptors.context) {
        // Empty, not this machine's name: the file does not say where it was measured.
        descriptors.context = std::make_shared<const Context>();
    }
    return descriptors;
}

// Walks the sub-files by the layout and makes a spectrum of each, over the X values and with the
// descriptors that the file gives them all.
class SubfileReader {
public:
    SubfileReader(const SpcFileReader& file, const CheckedHeader& checked, const Descriptors& descriptors,
                  const std::wstring& path, const CheckSite& site)
        : m_file(file), m_header(checked.header), m_xUnit(checked.xUnit), m_yUnit(checked.yUnit),
          m_descriptors(descriptors), m_path(path), m_site(site), m_layout(m_header, c_floatSize),
          m_ownX(m_layout.XForm() == SpcXForm::PerSubfile),
          m_temperaturePlanes(m_header.fwplanes == 1 && m_header.fwtype == c_wTypeDegreesCelsius) {}

    std::vector<Spectrum> ReadAll(const bool* stop) {
        ReadPlaces();
        // The values as doubles take at most twice the file's floats.
        const Platform::HugePageRoom room(gsl::narrow<std::size_t>(2 * m_file.Size()));
        std::vector<Spectrum> spectra;
        spectra.reserve(m_header.fnsub);
        for (std::uint32_t i = 0; i < m_header.fnsub; ++i) {
            spectra.push_back(Read(i));
            if (StopRequested(stop)) {
                break;
            }
        }
        return spectra;
    }

private:
    // The common X array and the directory; every sub-file takes its header and, with a common axis, its
    // Y values: a file too short for all of them is refused before anything is made for them.
    void ReadPlaces() {
        if (m_layout.XForm() == SpcXForm::Common) {
            m_x = std::make_shared<std::vector<double>>(
                ReadFloats(m_file, SpcMainHeader::c_size, m_header.fnpts, m_scratch, L"the X array"));
        }
        if (const auto directoryOffset = m_layout.DirectoryOffset()) {
            m_directory = DecodeDirectory(m_file.ReadBytes(
                *directoryOffset, std::uint64_t{m_header.fnsub} * SpcSubfileDirectoryEntry::c_size,
                L"the sub-file directory"));
            // The directory usually follows the sub-files.
            m_file.ForgetWindow();
        }
        CheckConditionStatedAt(m_site, !m_x || m_x->empty() || m_directory.empty(),
                               "xData.empty() || subfileDirectory.empty()");
        m_next = m_layout.FirstSubfileOffset();
        const std::uint64_t leastSubfileSize = m_layout.SubfileSize(m_ownX ? 0 : m_header.fnpts);
        m_file.RequireBytes(m_directory.empty() ? m_next : 0, leastSubfileSize * m_header.fnsub,
                            L"the sub-files");
        m_reserved =
            SpcMainHeader::c_size + std::uint64_t{SpcSubfileDirectoryEntry::c_size} * m_directory.size();
    }

    Spectrum Read(std::uint32_t i) {
        const std::uint64_t offset = m_directory.empty() ? m_next : m_directory[i].ssfposn;
        RequireSubfileBytes(m_file, offset, SpcSubfileHeader::c_size, L"the header", i);
        const auto subHeader = m_file.ReadRecordOrZeros<SpcSubfileHeader>(offset);
        const std::uint32_t n = m_layout.PointsOf(subHeader);
        const std::uint64_t size = m_layout.SubfileSize(n);
        CheckConditionStatedAt(m_site, m_directory.empty() || m_directory[i].ssfsize == size,
                               "subfileDirectory.empty() || subfileDirectory[i].ssfsize == size");
        CheckConditionAt(m_site, -128 == subHeader.subexp);
        CheckConditionAt(m_site, i == subHeader.subindx);
        Claim(size, i);

        std::uint64_t valuesOffset = offset + SpcSubfileHeader::c_size;
        if (m_ownX) {
            RequireSubfileBytes(m_file, valuesOffset, c_floatSize * n, L"the X array", i);
            m_x = std::make_shared<std::vector<double>>(
                ReadFloats(m_file, valuesOffset, n, m_scratch, L"an X array"));
            valuesOffset += c_floatSize * n;
        }
        if (!m_x) {
            m_x = EvenlySpacedX(m_header.ffirst, m_header.flast, n);
        }
        RequireSubfileBytes(m_file, valuesOffset, c_floatSize * n, L"the Y array", i);
        std::vector<double> y = ReadFloats(m_file, valuesOffset, n, m_scratch, L"a Y array");
        m_next = offset + size;
        return MakeSpectrum(std::move(y), subHeader, i);
    }

    // Sub-files overlap neither each other nor the main header and the directory, so together they fit
    // beside them; a directory that points into the same bytes again and again would make more values than
    // the file can hold. Sub-files read one behind the other cannot overlap.
    void Claim(std::uint64_t size, std::uint32_t i) {
        m_claimed += size;
        if (!m_directory.empty() && m_claimed > m_file.Size() - std::min(m_file.Size(), m_reserved)) {
            CTavrinException(
                Text::FormatString(L"The sub-file directory of %1 is damaged: its first %2 sub-files "
                                   L"take %3 bytes, more than the file holds beside its headers.",
                                   m_path, std::to_wstring(i + 1), std::to_wstring(m_claimed)))
                .SetLocation(LocationOf(m_site))
                .Throw();
        }
    }

    // Built over the file's X at once: the same as the constructor followed by WithX, without an axis of
    // pixel indices made and dropped for every sub-file, and sharing the one X vector.
    Spectrum MakeSpectrum(std::vector<double> y, const SpcSubfileHeader& subHeader, std::uint32_t i) const {
        double temperature =
            m_temperaturePlanes ? static_cast<double>(subHeader.subwlevel) : m_descriptors.sensorTemperature;
        if (i == 0 && m_descriptors.firstTemperature) {
            temperature = *m_descriptors.firstTemperature;
        }
        Spectrum spectrum(m_xUnit, m_x, m_yUnit, std::move(y), m_descriptors.context,
                          SubfileTime(m_descriptors.firstTime, subHeader.subtime), m_descriptors.description,
                          m_descriptors.properties, m_descriptors.acquisition, temperature);
        if (m_descriptors.resampling) {
            spectrum = spectrum.WithResamplingParameters(m_descriptors.resampling);
        }
        if (!m_descriptors.operations.empty()) {
            spectrum = spectrum.WithOperations(m_descriptors.operations);
        }
        return spectrum;
    }

    const SpcFileReader& m_file;
    const SpcMainHeader& m_header;
    XUnit m_xUnit;
    YUnit m_yUnit;
    const Descriptors& m_descriptors;
    const std::wstring& m_path;
    const CheckSite& m_site;
    SpcLayout m_layout;
    bool m_ownX;
    bool m_temperaturePlanes;
    std::vector<float> m_scratch;
    std::shared_ptr<std::vector<double>> m_x;
    std::vector<SpcSubfileDirectoryEntry> m_directory;
    std::uint64_t m_next = 0;
    std::uint64_t m_reserved = 0;
    std::uint64_t m_claimed = 0;
};

} // namespace

std::vector<Spectrum> LoadAllSpectra(const std::wstring& path, const bool* stop, const CheckSite& site) {
    // A missing file is refused by the reader as one that cannot be opened, with the system's cause.
    Common::CheckPathLength(path);
    // The one place where the file is opened and locked: a shared lock for the whole load, so that the file
    // is read before or after a writer's change, never in between. The reader first puts back a file that
    // an interrupted append left behind.
    const SpcFileReader file(path);
    const CheckedHeader checked = ReadMainHeader(file, site);
    const Descriptors descriptors = ReadDescriptors(file, checked.header, path, site);
    return SubfileReader(file, checked, descriptors, path, site).ReadAll(stop);
}

} // namespace Tavrin::Kyt::QuilletSpc
