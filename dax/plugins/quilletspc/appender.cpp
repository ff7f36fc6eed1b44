#include "appender.h"

#include "conversion/codemaps.h"
#include "diagnostics/statedcheck.h"
#include "diagnostics/tavrinexception.h"
#include "platform/filelock.h"
#include "platform/files.h"
#include "platform/filetime.h"
#include "platform/restorablewrites.h"
#include "records/littleendian.h"
#include "records/spcdate.h"
#include "records/spcrecords.h"
#include "singlefileloader.h"
#include "spectrum.h"
#include "usermessages.h"

#include <gsl/narrow>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {

using namespace Common;

namespace {

using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using std::numeric_limits;
using Bytes = std::vector<std::byte>;

// Every offset in an SPC file is a 32-bit field.
constexpr std::uint64_t c_largestFileSize = numeric_limits<DWORD>::max();

// The nearest float; values beyond the float range become infinities, as IEEE conversion makes them.
float ToFloat(double value) noexcept {
    if (std::isnan(value) || std::fabs(value) <= numeric_limits<float>::max()) {
        return static_cast<float>(value);
    }
    return value > 0 ? numeric_limits<float>::infinity() : -numeric_limits<float>::infinity();
}

std::uint64_t FileSize(const Platform::FileDescriptor& file, const std::wstring& fileName) {
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        Platform::RaiseFileError(std::error_code(errno, std::system_category()), fileName, TAVRIN_LOCATION());
    }
    if (!S_ISREG(status.st_mode)) {
        RaiseUserMessage(UserMessage::CannotOpenForOutput, fileName);
    }
    return static_cast<std::uint64_t>(status.st_size);
}

// Fills bytes from offset as far as the file goes; the rest stays as it was.
void ReadAvailable(const Platform::FileDescriptor& file, const std::wstring& fileName, std::uint64_t offset,
                   std::span<std::byte> bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::pread(file.Get(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            Platform::RaiseFileError(std::error_code(errno, std::system_category()), fileName,
                                     TAVRIN_LOCATION());
        }
        if (count == 0) {
            return;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(count));
        offset += static_cast<std::uint64_t>(count);
    }
}

// The file as it was opened, read under its exclusive lock.
class LockedSpcFile {
public:
    LockedSpcFile(const Platform::FileDescriptor& file, const std::wstring& fileName)
        : m_file(file), m_fileName(fileName), m_size(FileSize(file, fileName)) {}

    std::uint64_t Size() const noexcept { return m_size; }

    // count bytes that the checks have shown to lie within the file.
    Bytes Read(std::uint64_t offset, std::uint64_t count) const {
        CheckCondition(offset <= m_size && count <= m_size - offset);
        Bytes bytes(gsl::narrow<std::size_t>(count));
        ReadAvailable(m_file, m_fileName, offset, bytes);
        return bytes;
    }

    // A record, zero-filled where the file ends early.
    template <typename Record> Record ReadRecordOrZeros(std::uint64_t offset) const {
        std::array<std::byte, Record::c_size> bytes{};
        ReadAvailable(m_file, m_fileName, offset, bytes);
        return DecodeRecord<Record>(bytes);
    }

private:
    const Platform::FileDescriptor& m_file;
    const std::wstring& m_fileName;
    std::uint64_t m_size;
};

// fdate as a file time, second 0; a date that the calendar refuses counts as 0.
std::uint64_t FileTimeOfSpcDate(std::uint32_t fdate) {
    const SpcDate date = UnpackSpcDate(fdate);
    const Platform::SYSTEMTIME time{.wYear = static_cast<std::uint16_t>(date.year),
                                    .wMonth = static_cast<std::uint16_t>(date.month),
                                    .wDayOfWeek = 0,
                                    .wDay = static_cast<std::uint16_t>(date.day),
                                    .wHour = static_cast<std::uint16_t>(date.hour),
                                    .wMinute = static_cast<std::uint16_t>(date.minute),
                                    .wSecond = 0,
                                    .wMilliseconds = 0};
    Platform::FILETIME fileTime;
    return Platform::SystemTimeToFileTime(time, fileTime) ? Platform::ToUInt64(fileTime) : 0;
}

// Seconds from the reference to the spectrum's time stamp, both local file times.
float ZTime(const Spectrum& spectrum, std::uint64_t reference) noexcept {
    const auto ticks =
        static_cast<std::int64_t>(Platform::ToUInt64(spectrum.Context().Timestamp) - reference);
    return ToFloat(static_cast<double>(ticks) / 10'000'000.0);
}

template <typename Record> void PutRecord(Bytes& bytes, const Record& record) {
    const auto encoded = EncodeRecord(record);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
}

void PutFloats(Bytes& bytes, const std::vector<double>& values, std::size_t count) {
    const std::size_t start = bytes.size();
    bytes.resize(start + 4 * count);
    const std::span<std::byte> floats(bytes.data() + start, 4 * count);
    for (std::size_t i = 0; i < count; ++i) {
        StoreLittleEndian(floats, 4 * i, ToFloat(values[i]));
    }
}

} // namespace

void Append(std::wstring fileName, const Spectrum& spectrum, const SaveSpectrumParametersSpc* parameters) {
    CheckPointer(parameters);
    const std::wstring& name = fileName;
    const std::vector<double>& x = spectrum.X();
    const std::vector<double>& y = spectrum.Y();
    const std::size_t count = y.size();
    CheckCondition(x.size() == count);

    CheckConditionStated(Platform::GetFileAttributes(name).has_value(), "PathFileExists(name.c_str())");
    std::error_code openError;
    const auto lock = Platform::FileLock::Open(name, Platform::FileAccess::ReadWrite,
                                               Platform::FileDisposition::OpenExisting,
                                               Platform::LockKind::Exclusive, openError);
    if (!lock.has_value()) {
        RaiseUserMessage(UserMessage::CannotOpenForOutput, name);
    }
    const LockedSpcFile file(lock->File(), name);

    // Nothing is written before every check below has passed.
    const auto mainHeader = file.ReadRecordOrZeros<SpcMainHeader>(0);
    const std::int32_t format = parameters->SpectrumFormat;
    CheckCondition(mainHeader.fnsub <= numeric_limits<WORD>::max());
    if (mainHeader.ftflgs & TMULTI) {
        CheckCondition(mainHeader.fnsub > 1);
    } else {
        CheckCondition(mainHeader.fnsub == 1);
    }
    CheckCondition(mainHeader.fversn == 0x4B);
    CheckCondition(mainHeader.fexp == -128);
    if (format != SpectrumFormatOwnX) {
        CheckCondition(mainHeader.fnpts == count);
        if (count > 1) {
            const double res = std::fabs(x[count - 1] - x[0]) / static_cast<double>(count - 1);
            CheckConditionStated(std::fabs(mainHeader.ffirst - x[0]) < res / 2,
                                 "fabs(mainHeader.ffirst - spectrum.X[0]) < res / 2");
            CheckConditionStated(std::fabs(mainHeader.flast - x[count - 1]) < res / 2,
                                 "fabs(mainHeader.flast - spectrum.X[count - 1]) < res / 2");
        }
    }
    CheckConditionStated(mainHeader.fxtype == XUnitToXType(spectrum.XUnit()),
                         "mainHeader.fxtype == XUnitToXType(spectrum.XUnit)");
    // The Y code is a byte either way: YTRANS is 128 in the file and -128 as the map's signed byte.
    CheckConditionStated(mainHeader.fytype == static_cast<std::uint8_t>(YUnitToYType(spectrum.YUnit())),
                         "mainHeader.fytype == YUnitToYType(spectrum.YUnit)");
    CheckCondition(mainHeader.fztype == XSECS);
    switch (format) {
    case SpectrumFormatEvenX:
        CheckCondition(!(mainHeader.ftflgs & TXVALS));
        break;
    case SpectrumFormatCommonX:
        CheckCondition((mainHeader.ftflgs & TXVALS) && !(mainHeader.ftflgs & TXYXYS));
        break;
    case SpectrumFormatOwnX:
        CheckCondition((mainHeader.ftflgs & TXVALS) &&
                       ((mainHeader.ftflgs & TXYXYS) || !(mainHeader.ftflgs & TMULTI)));
        break;
    default:
        // Any other format adds a sub-file without X array, which a file of own X arrays cannot take.
        CheckCondition(!(mainHeader.ftflgs & TXYXYS));
        break;
    }
    CheckCondition(mainHeader.fwplanes == 0 || mainHeader.fwplanes == 1);
    CheckCondition(mainHeader.fwinc == 0);
    CheckConditionExplained(count > 0, L"The spectrum has no points; an SPC file needs at least one.");

    const bool hasX = (mainHeader.ftflgs & TXVALS) != 0;
    const bool ownX = format == SpectrumFormatOwnX;
    const bool hadOwnX = (mainHeader.ftflgs & TXYXYS) != 0;
    const bool hasDirectory = hadOwnX && mainHeader.fnpts != 0;
    const std::uint64_t logOffset = mainHeader.flogoff;
    const std::uint64_t oldCount = mainHeader.fnpts;
    const std::uint64_t subfileCount = mainHeader.fnsub;

    // The new data goes where the old layout ends, so that layout has to be whole.
    CheckConditionExplained(logOffset >= SpcMainHeader::c_size &&
                                logOffset + SpcLogBlockHeader::c_size <= file.Size(),
                            L"The file is damaged: it ends before its log block.");
    if (!hadOwnX) {
        const std::uint64_t commonX = hasX ? 4 * oldCount : 0;
        CheckConditionExplained(logOffset == SpcMainHeader::c_size + commonX +
                                                 subfileCount * (SpcSubfileHeader::c_size + 4 * oldCount),
                                L"The file is damaged: its log block does not follow its sub-files.");
    } else if (hasDirectory) {
        CheckConditionExplained(
            oldCount >= SpcMainHeader::c_size &&
                logOffset == oldCount + SpcSubfileDirectoryEntry::c_size * subfileCount,
            L"The file is damaged: its log block does not follow its sub-file directory.");
    }
    const auto logHeader = file.ReadRecordOrZeros<SpcLogBlockHeader>(logOffset);
    CheckCondition(logHeader.logsizm == ((logHeader.logsizd + 4095) & ~4095));
    CheckConditionExplained(logHeader.logsizd >=
                                    SpcLogBlockHeader::c_size + std::uint64_t{logHeader.logbins} &&
                                logOffset + logHeader.logsizd <= file.Size(),
                            L"The file is damaged: its log block is cut short.");

    const Bytes logBlock = file.Read(logOffset, logHeader.logsizd);
    const std::uint64_t reference =
        logHeader.logbins != 0
            ? Platform::ToUInt64(
                  LoadSpectrum(std::span(logBlock).subspan(SpcLogBlockHeader::c_size, logHeader.logbins))
                      .Context()
                      .Timestamp)
            : FileTimeOfSpcDate(mainHeader.fdate);
    const float zTime = ZTime(spectrum, reference);

    const std::uint64_t subfileSize = SpcSubfileHeader::c_size + (ownX ? 8 : 4) * std::uint64_t{count};
    std::uint64_t subfileOffset = logOffset;
    std::vector<SpcSubfileDirectoryEntry> directory;
    SpcSubfileHeader convertedHeader;
    if (ownX && hasDirectory) {
        const Bytes entries = file.Read(oldCount, SpcSubfileDirectoryEntry::c_size * subfileCount);
        for (std::size_t i = 0; i < subfileCount; ++i) {
            directory.push_back(
                DecodeRecord<SpcSubfileDirectoryEntry>(std::span<const std::byte>(entries)
                                                           .subspan(i * SpcSubfileDirectoryEntry::c_size)
                                                           .first<SpcSubfileDirectoryEntry::c_size>()));
        }
        subfileOffset = oldCount;
    } else if (ownX) {
        // No directory yet: it is built from the sub-file headers, which a converted file finds behind
        // its common X array.
        std::uint64_t offset = SpcMainHeader::c_size;
        for (std::uint64_t i = 0; i < subfileCount; ++i) {
            const std::uint64_t headerOffset = offset + (hadOwnX ? 0 : 4 * oldCount);
            CheckConditionExplained(headerOffset + SpcSubfileHeader::c_size <= logOffset,
                                    L"The file is damaged: its sub-files run into its log block.");
            const auto header = file.ReadRecordOrZeros<SpcSubfileHeader>(headerOffset);
            const std::uint64_t size =
                SpcSubfileHeader::c_size + 8 * std::uint64_t{hadOwnX ? header.subnpts : mainHeader.fnpts};
            CheckConditionExplained(offset + size <= logOffset,
                                    L"The file is damaged: its sub-files run into its log block.");
            directory.push_back(
                {gsl::narrow<std::uint32_t>(offset), gsl::narrow<std::uint32_t>(size), header.subtime});
            convertedHeader = header;
            offset += size;
        }
        CheckConditionExplained(offset == logOffset,
                                L"The file is damaged: its log block does not follow its sub-files.");
        subfileOffset = offset;
    }
    const std::uint64_t directoryOffset = subfileOffset + subfileSize;
    const std::uint64_t newLogOffset =
        ownX ? directoryOffset + SpcSubfileDirectoryEntry::c_size * (subfileCount + 1) : directoryOffset;
    CheckConditionExplained(
        newLogOffset + logHeader.logsizd <= c_largestFileSize,
        L"The file would grow beyond the 4 GiB that the offsets of an SPC file can address.");

    SpcMainHeader newHeader = mainHeader;
    if (subfileCount == 1) {
        newHeader.ftflgs |= TMULTI | TORDRD;
    } else if (!(mainHeader.ftflgs & TRANDM)) {
        float first = 0;
        float last = 0;
        if (ownX) {
            first = directory.front().ssftime;
            last = directory.back().ssftime;
        } else {
            const std::uint64_t firstOffset = SpcMainHeader::c_size + (hasX ? 4 * oldCount : 0);
            first = file.ReadRecordOrZeros<SpcSubfileHeader>(firstOffset).subtime;
            last = file.ReadRecordOrZeros<SpcSubfileHeader>(
                           firstOffset + (SpcSubfileHeader::c_size + 4 * oldCount) * (subfileCount - 1))
                       .subtime;
        }
        if ((last > first && zTime < last) || (first > last && zTime > last)) {
            newHeader.ftflgs = static_cast<std::uint8_t>((newHeader.ftflgs & ~TORDRD) | TRANDM);
        }
    }
    newHeader.fnsub = mainHeader.fnsub + 1;
    if (ownX) {
        newHeader.ftflgs |= TXYXYS;
        newHeader.fnpts = gsl::narrow<std::uint32_t>(directoryOffset);
    }
    newHeader.flogoff = gsl::narrow<std::uint32_t>(newLogOffset);
    newHeader.fwplanes = 1;
    newHeader.fwinc = 0;
    newHeader.fwtype = c_wTypeDegreesCelsius;

    SpcSubfileHeader subfileHeader;
    subfileHeader.subexp = c_floatExponent;
    subfileHeader.subindx = gsl::narrow<std::uint16_t>(mainHeader.fnsub);
    subfileHeader.subtime = zTime;
    subfileHeader.subnext = zTime;
    subfileHeader.subnpts = ownX ? gsl::narrow<std::uint32_t>(count) : 0;
    subfileHeader.subwlevel = ToFloat(spectrum.SensorTemperature());

    Bytes tail;
    tail.reserve(gsl::narrow<std::size_t>(newLogOffset - subfileOffset + logBlock.size()));
    PutRecord(tail, subfileHeader);
    if (ownX) {
        PutFloats(tail, x, count);
    }
    PutFloats(tail, y, count);
    if (ownX) {
        directory.push_back(
            {gsl::narrow<std::uint32_t>(subfileOffset), gsl::narrow<std::uint32_t>(subfileSize), zTime});
        for (const auto& entry : directory) {
            PutRecord(tail, entry);
        }
    }
    tail.insert(tail.end(), logBlock.begin(), logBlock.end());

    // A converted file keeps its Y values in place: its sub-file header moves in front of its X array.
    Bytes converted;
    if (ownX && !hadOwnX) {
        convertedHeader.subnpts = mainHeader.fnpts;
        PutRecord(converted, convertedHeader);
        const Bytes commonX = file.Read(SpcMainHeader::c_size, 4 * oldCount);
        converted.insert(converted.end(), commonX.begin(), commonX.end());
    }

    const auto headerBytes = EncodeRecord(newHeader);
    // The main header goes last: until it is written the file reads as it was.
    const std::array<Platform::FileRegion, 3> regions{
        Platform::FileRegion{subfileOffset, tail},
        Platform::FileRegion{SpcMainHeader::c_size, converted},
        Platform::FileRegion{0, headerBytes},
    };
    Platform::WriteRegionsRestorably(lock->File(), name, regions);
}

} // namespace Tavrin::Kyt::QuilletSpc
