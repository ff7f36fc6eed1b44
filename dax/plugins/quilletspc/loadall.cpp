// Loading every sub-file of an SPC file: Y values, X values (evenly spaced, common or per sub-file), a time
// and a temperature per sub-file, and the descriptors from the log text, or from the binary log where
// the text lacks them.
#include "quilletspcimpl.h"

#include "conversion/codemaps.h"
#include "conversion/logtextreader.h"
#include "diagnostics/statedcheck.h"
#include "diagnostics/tavrinexception.h"
#include "pathhelper.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/filetime.h"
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
Descriptors DescriptorsFromText(std::string_view text, const std::wstring& path) {
    try {
        return DescriptorsFrom(text);
    } catch (const LogTextNumberError& error) {
        CTavrinException(
            Text::FormatString(error.OutOfRange()
                                   ? L"The log text of %1 holds a number out of range for %2: '%3'."
                                   : L"The log text of %1 holds no number for %2: '%3'.",
                               path, Platform::FromAnsi(error.Key()), Platform::FromAnsi(error.Value())))
            .SetLocation(TAVRIN_LOCATION())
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

} // namespace

std::vector<Spectrum> QuilletSpcImpl::LoadAll(std::wstring fileName, const bool* stop) {
    const std::wstring& path = fileName;
    // A missing file is refused by the reader as one that cannot be opened, with the system's cause.
    Common::CheckPathLength(path);
    // The one place where the file is opened and locked: a shared lock for the whole load, so that the file
    // is read before or after a writer's change, never in between. The reader first puts back a file that
    // an interrupted append left behind.
    const SpcFileReader file(path);

    const auto mainHeader = file.ReadRecordOrZeros<SpcMainHeader>(0);
    CheckCondition(0x4B == mainHeader.fversn);
    CheckCondition(numeric_limits<WORD>::max() >= mainHeader.fnsub);
    const bool multi = (mainHeader.ftflgs & TMULTI) != 0;
    CheckConditionStated((multi && 1 < mainHeader.fnsub) || (!multi && 1 == mainHeader.fnsub),
                         "(mainHeader.ftflgs & TMULTI) && 1 < mainHeader.fnsub || !(mainHeader.ftflgs & "
                         "TMULTI) && 1 == mainHeader.fnsub");
    CheckCondition(-128 == mainHeader.fexp);
    CheckCondition(SPCNIR == mainHeader.fexper || SPCGEN == mainHeader.fexper);
    const XUnit xUnit = XTypeToXUnit(mainHeader.fxtype);
    const YUnit yUnit = YTypeToYUnit(mainHeader.fytype);
    CheckCondition(mainHeader.fwplanes == 0 || mainHeader.fwplanes == 1);
    CheckCondition(mainHeader.fwinc == 0);

    Descriptors descriptors;
    if (mainHeader.flogoff != 0) {
        const auto logHeader =
            file.ReadRecord<SpcLogBlockHeader>(mainHeader.flogoff, L"the log block header");
        CheckCondition(logHeader.logsizm == ((logHeader.logsizd + 4095) & ~4095));
        if (std::uint64_t{logHeader.logsizd} < std::uint64_t{SpcLogBlockHeader::c_size} + logHeader.logbins) {
            CTavrinException(
                Text::FormatString(
                    L"The log block of %1 is damaged: its size (%2 bytes) is less than its header "
                    L"and its binary log (64 + %3 bytes).",
                    path, std::to_wstring(logHeader.logsizd), std::to_wstring(logHeader.logbins)))
                .SetLocation(TAVRIN_LOCATION())
                .Throw();
        }
        if (logHeader.logbins != 0) {
            descriptors = DescriptorsFrom(
                LoadSpectrum(file.ReadBytes(std::uint64_t{mainHeader.flogoff} + SpcLogBlockHeader::c_size,
                                            logHeader.logbins, L"the binary log")));
        } else {
            descriptors = DescriptorsFromText(LogText(file, mainHeader.flogoff, logHeader), path);
        }
    }
    // Files of other programs have their time only in the file date, to the minute.
    if (!descriptors.firstTime) {
        if (const std::uint64_t fileDate = FileTimeOfSpcDate(mainHeader.fdate); fileDate != 0) {
            descriptors.firstTime = fileDate;
        }
    }

    const SpcLayout layout(mainHeader, c_floatSize);
    const bool ownX = layout.XForm() == SpcXForm::PerSubfile;
    std::vector<float> scratch;
    std::shared_ptr<std::vector<double>> xData;
    if (layout.XForm() == SpcXForm::Common) {
        xData = std::make_shared<std::vector<double>>(
            ReadFloats(file, SpcMainHeader::c_size, mainHeader.fnpts, scratch, L"the X array"));
    }
    std::vector<SpcSubfileDirectoryEntry> subfileDirectory;
    if (const auto directoryOffset = layout.DirectoryOffset()) {
        subfileDirectory = DecodeDirectory(file.ReadBytes(
            *directoryOffset, std::uint64_t{mainHeader.fnsub} * SpcSubfileDirectoryEntry::c_size,
            L"the sub-file directory"));
    }
    CheckConditionStated(!xData || xData->empty() || subfileDirectory.empty(),
                         "xData.empty() || subfileDirectory.empty()");

    // Every sub-file takes its header and, with a common axis, its Y values: a file too short for all of
    // them is refused before anything is made for them.
    std::uint64_t next = layout.FirstSubfileOffset();
    const std::uint64_t leastSubfileSize = layout.SubfileSize(ownX ? 0 : mainHeader.fnpts);
    file.RequireBytes(subfileDirectory.empty() ? next : 0, leastSubfileSize * mainHeader.fnsub,
                      L"the sub-files");

    const bool temperaturePlanes = mainHeader.fwplanes == 1 && mainHeader.fwtype == c_wTypeDegreesCelsius;
    std::uint64_t claimed = 0;
    const std::uint64_t reserved =
        SpcMainHeader::c_size + std::uint64_t{SpcSubfileDirectoryEntry::c_size} * subfileDirectory.size();
    std::vector<Spectrum> spectra;
    spectra.reserve(mainHeader.fnsub);
    for (std::uint32_t i = 0; i < mainHeader.fnsub; ++i) {
        const std::uint64_t offset = subfileDirectory.empty() ? next : subfileDirectory[i].ssfposn;
        RequireSubfileBytes(file, offset, SpcSubfileHeader::c_size, L"the header", i);
        const auto subHeader = file.ReadRecordOrZeros<SpcSubfileHeader>(offset);
        const std::uint32_t n = layout.PointsOf(subHeader);
        const std::uint64_t size = layout.SubfileSize(n);
        CheckCondition(subfileDirectory.empty() || subfileDirectory[i].ssfsize == size);
        CheckCondition(-128 == subHeader.subexp);
        CheckCondition(i == subHeader.subindx);
        // Sub-files overlap neither each other nor the main header and the directory, so together they fit
        // beside them; a directory that points into the same bytes again and again would make more values
        // than the file can hold. Sub-files read one behind the other cannot overlap.
        claimed += size;
        if (!subfileDirectory.empty() && claimed > file.Size() - std::min(file.Size(), reserved)) {
            CTavrinException(
                Text::FormatString(L"The sub-file directory of %1 is damaged: its first %2 sub-files "
                                   L"take %3 bytes, more than the file holds beside its headers.",
                                   path, std::to_wstring(i + 1), std::to_wstring(claimed)))
                .SetLocation(TAVRIN_LOCATION())
                .Throw();
        }

        std::uint64_t valuesOffset = offset + SpcSubfileHeader::c_size;
        if (ownX) {
            RequireSubfileBytes(file, valuesOffset, c_floatSize * n, L"the X array", i);
            xData = std::make_shared<std::vector<double>>(
                ReadFloats(file, valuesOffset, n, scratch, L"an X array"));
            valuesOffset += c_floatSize * n;
        }
        if (!xData) {
            xData = EvenlySpacedX(mainHeader.ffirst, mainHeader.flast, n);
        }
        RequireSubfileBytes(file, valuesOffset, c_floatSize * n, L"the Y array", i);
        std::vector<double> y = ReadFloats(file, valuesOffset, n, scratch, L"a Y array");
        next = offset + size;

        if (!descriptors.description) {
            descriptors.description = std::make_shared<SpectrometerDescription>();
        }
        if (!descriptors.context) {
            // Empty, not this machine's name: the file does not say where it was measured.
            descriptors.context = std::make_shared<const Context>();
        }
        double temperature =
            temperaturePlanes ? static_cast<double>(subHeader.subwlevel) : descriptors.sensorTemperature;
        if (i == 0 && descriptors.firstTemperature) {
            temperature = *descriptors.firstTemperature;
        }

        // Built over the file's X at once: the same as the constructor followed by WithX, without an
        // axis of pixel indices made and dropped for every sub-file, and sharing the one X vector.
        Spectrum spectrum(xUnit, xData, yUnit, std::move(y), descriptors.context,
                          SubfileTime(descriptors.firstTime, subHeader.subtime), descriptors.description,
                          descriptors.properties, descriptors.acquisition, temperature);
        if (descriptors.resampling) {
            spectrum = spectrum.WithResamplingParameters(descriptors.resampling);
        }
        if (!descriptors.operations.empty()) {
            spectrum = spectrum.WithOperations(descriptors.operations);
        }
        spectra.push_back(std::move(spectrum));
        if (StopRequested(stop)) {
            break;
        }
    }
    return spectra;
}

} // namespace Tavrin::Kyt::QuilletSpc
