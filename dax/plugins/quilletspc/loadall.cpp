// Loading every sub-file of an SPC file: Y values, X values (evenly spaced, common or per sub-file), a time
// and a temperature per sub-file, and the descriptors from the log text, or from the binary log where
// the text lacks them.
#include "quilletspcimpl.h"

#include "conversion/codemaps.h"
#include "conversion/logtextreader.h"
#include "diagnostics/statedcheck.h"
#include "diagnostics/tavrinexception.h"
#include "platform/files.h"
#include "platform/filetime.h"
#include "records/spcdate.h"
#include "records/spcfloats.h"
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
constexpr double c_ticksPerSecond = 1e7;

// What the log block gives every spectrum of the file.
struct Descriptors {
    std::shared_ptr<const AcquisitionParametersBase> acquisition;
    std::shared_ptr<const SpectrometerDescription> description;
    std::shared_ptr<const SpectrometerProperties> properties;
    std::optional<Context> context;
    std::shared_ptr<const ResamplingParameters> resampling;
    std::vector<Operation> operations;
    double sensorTemperature = numeric_limits<double>::quiet_NaN();
};

// The descriptors that the text holds, the gaps filled from the binary spectrum when there is one.
Descriptors DescriptorsFrom(std::string_view text, const std::optional<Spectrum>& binary) {
    const double integrationTime = IntegrationTimeFromLogText(text);
    const std::int32_t average = AverageFromLogText(text);
    Descriptors descriptors;
    descriptors.properties = PropertiesFromLogText(text);
    descriptors.description = DescriptionFromLogText(text);
    const std::shared_ptr<const Context> context = ContextFromLogText(text);
    descriptors.resampling = ResamplingFromLogText(text);
    descriptors.operations = OperationsFromLogText(text);
    descriptors.sensorTemperature = SensorTemperatureFromLogText(text);
    // Inequality, so that a NaN integration time counts as given.
    if (integrationTime != 0.0 && average != 0) {
        descriptors.acquisition = std::make_shared<AcquisitionParametersBase>(integrationTime, average);
    }
    if (context) {
        descriptors.context = *context;
    }
    if (!binary) {
        return descriptors;
    }
    if (!descriptors.acquisition) {
        descriptors.acquisition = binary->AcquisitionParameters();
    }
    if (!descriptors.description) {
        descriptors.description = binary->SpectrometerDescription();
    }
    if (!descriptors.context) {
        descriptors.context = binary->Context();
    }
    if (!descriptors.resampling) {
        descriptors.resampling = std::make_shared<ResamplingParameters>(binary->ResamplingParameters());
    }
    if (descriptors.operations.empty()) {
        descriptors.operations = binary->Operations();
    }
    if (std::isnan(descriptors.sensorTemperature)) {
        descriptors.sensorTemperature = binary->SensorTemperature();
    }
    // The calibration of the binary log is whole; the text's has six significant digits.
    descriptors.properties = binary->SpectrometerProperties();
    return descriptors;
}

// The log text runs logsizd − logbins − 64 bytes from logtxto; files of other programs may declare more
// than they hold, so it is read up to the end of the file.
std::string LogText(const SpcFileReader& file, std::uint32_t logOffset, const SpcLogBlockHeader& logHeader) {
    const std::uint64_t length =
        std::uint64_t{logHeader.logsizd} - logHeader.logbins - SpcLogBlockHeader::c_size;
    const std::vector<std::byte> bytes =
        file.ReadBytesUpToEnd(std::uint64_t{logOffset} + logHeader.logtxto, length);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::vector<SpcSubfileDirectoryEntry> ReadDirectory(const SpcFileReader& file, std::uint32_t offset,
                                                    std::uint32_t count) {
    const std::vector<std::byte> bytes = file.ReadBytes(
        offset, std::uint64_t{count} * SpcSubfileDirectoryEntry::c_size, L"the sub-file directory");
    std::vector<SpcSubfileDirectoryEntry> directory(count);
    for (std::size_t i = 0; i < directory.size(); ++i) {
        directory[i] =
            DecodeRecord<SpcSubfileDirectoryEntry>(std::span(bytes)
                                                       .subspan(i * SpcSubfileDirectoryEntry::c_size)
                                                       .first<SpcSubfileDirectoryEntry::c_size>());
    }
    return directory;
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

// n points from first to last; a single point lies at first.
std::shared_ptr<std::vector<double>> EvenlySpaced(double first, double last, std::uint32_t n) {
    auto x = std::make_shared<std::vector<double>>(n);
    for (std::uint32_t k = 0; k < n; ++k) {
        (*x)[k] =
            n == 1 ? first : static_cast<double>(k) * (last - first) / static_cast<double>(n - 1) + first;
    }
    return x;
}

// The file's date plus the sub-file's Z seconds, truncated to 100 ns. A Z value that is no number or takes
// the time out of the file-time range leaves the sub-file at the file's date.
Platform::FILETIME SubfileTime(std::uint64_t fileDate, float seconds) {
    const double ticks = std::trunc(static_cast<double>(seconds) * c_ticksPerSecond);
    constexpr double c_ticksLimit = 0x1p62; // far beyond the last file time
    if (!std::isfinite(ticks) || std::fabs(ticks) > c_ticksLimit) {
        return Platform::FileTimeFromUInt64(fileDate);
    }
    const std::int64_t time = gsl::narrow<std::int64_t>(fileDate) + static_cast<std::int64_t>(ticks);
    return Platform::FileTimeFromUInt64(time < 0 ? fileDate : static_cast<std::uint64_t>(time));
}

// The stop flag may be set from another thread while the load runs.
bool StopRequested(const bool* stop) noexcept {
    return stop != nullptr && __atomic_load_n(stop, __ATOMIC_RELAXED);
}

} // namespace

std::vector<Spectrum> QuilletSpcImpl::LoadAll(std::wstring fileName, const bool* stop) {
    const std::wstring& path = fileName;
    CheckConditionStated(Platform::GetFileAttributes(path).has_value(), "PathFileExists(path.c_str())");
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
        std::optional<Spectrum> binary;
        if (logHeader.logbins != 0) {
            binary =
                LoadSpectrum(file.ReadBytes(std::uint64_t{mainHeader.flogoff} + SpcLogBlockHeader::c_size,
                                            logHeader.logbins, L"the binary log"));
        }
        descriptors = DescriptorsFrom(LogText(file, mainHeader.flogoff, logHeader), binary);
    }

    const bool ownX = (mainHeader.ftflgs & TXYXYS) != 0;
    std::vector<float> scratch;
    std::shared_ptr<std::vector<double>> xData;
    if ((mainHeader.ftflgs & TXVALS) != 0 && !ownX) {
        xData = std::make_shared<std::vector<double>>(
            ReadFloats(file, SpcMainHeader::c_size, mainHeader.fnpts, scratch, L"the X array"));
    }
    std::vector<SpcSubfileDirectoryEntry> subfileDirectory;
    if (ownX && mainHeader.fnpts != 0) {
        subfileDirectory = ReadDirectory(file, mainHeader.fnpts, mainHeader.fnsub);
    }
    CheckConditionStated(!xData || xData->empty() || subfileDirectory.empty(),
                         "xData.empty() || subfileDirectory.empty()");

    // Every sub-file takes its header and, with a common axis, its Y values: a file too short for all of
    // them is refused before anything is made for them.
    std::uint64_t next = SpcMainHeader::c_size + (xData ? xData->size() * c_floatSize : 0);
    const std::uint64_t leastSubfileSize =
        SpcSubfileHeader::c_size + (ownX ? 0 : c_floatSize * mainHeader.fnpts);
    file.RequireBytes(subfileDirectory.empty() ? next : 0, leastSubfileSize * mainHeader.fnsub,
                      L"the sub-files");

    const std::uint64_t fileDate = FileTimeOfSpcDate(mainHeader.fdate);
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
        const std::uint32_t n = ownX ? subHeader.subnpts : mainHeader.fnpts;
        const std::uint64_t size = SpcSubfileHeader::c_size + (ownX ? 2 : 1) * c_floatSize * n;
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
            xData = EvenlySpaced(mainHeader.ffirst, mainHeader.flast, n);
        }
        RequireSubfileBytes(file, valuesOffset, c_floatSize * n, L"the Y array", i);
        std::vector<double> y = ReadFloats(file, valuesOffset, n, scratch, L"a Y array");
        next = offset + size;

        if (!descriptors.description) {
            descriptors.description = std::make_shared<SpectrometerDescription>();
        }
        const Platform::FILETIME time = SubfileTime(fileDate, subHeader.subtime);
        if (descriptors.context) {
            descriptors.context->Timestamp = time;
        } else {
            descriptors.context.emplace(time, std::wstring());
        }
        const double temperature =
            temperaturePlanes ? static_cast<double>(subHeader.subwlevel) : descriptors.sensorTemperature;

        // Built over the file's X at once: the same as the constructor followed by WithX, without an
        // axis of pixel indices made and dropped for every sub-file, and sharing the one X vector.
        Spectrum spectrum(xUnit, xData, yUnit, std::move(y), *descriptors.context, descriptors.description,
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
