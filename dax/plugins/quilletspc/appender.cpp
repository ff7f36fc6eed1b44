/*
 * Appends one spectrum to an existing SPC file as a further sub-file. Append opens the file under
 * an exclusive lock, rolls back any interrupted append, reads the main header through AppendTarget
 * and checks that the header, the layout, the log block and the spectrum agree. Only then does it
 * build the new bytes in memory: the sub-file, the directory of an own-X file (taken from the
 * file, or built from the sub-file headers when a file is converted), and the log block carried
 * behind them. WriteRegionsRestorably writes three regions, each paired with the old bytes it
 * replaces, and the main header goes last.
 */
#include "appender.h"

#include "appendtarget.h"

#include "conversion/codemaps.h"
#include "diagnostics/statedcheck.h"
#include "diagnostics/tavrinexception.h"
#include "platform/filelock.h"
#include "platform/files.h"
#include "platform/filetime.h"
#include "platform/interruptedappend.h"
#include "platform/restorablewrites.h"
#include "records/littleendian.h"
#include "records/spcdate.h"
#include "records/spcfloats.h"
#include "records/spclayout.h"
#include "records/spcrecords.h"
#include "singlefileloader.h"
#include "spectrum.h"
#include "usermessages.h"

#include <gsl/narrow>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <system_error>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {

using namespace Common;

namespace {

using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using std::numeric_limits;

// Every offset in an SPC file is a 32-bit field.
constexpr std::uint64_t c_largestFileSize = numeric_limits<DWORD>::max();
// The module writes X and Y values as 4-byte floats.
constexpr std::uint64_t c_floatSize = 4;

// Seconds from the reference to the spectrum's time stamp, both local file times.
float ZTime(const Spectrum& spectrum, std::uint64_t reference) noexcept {
    // Time stamps are 100-ns ticks, so dividing by ten million gives seconds. The unsigned
    // difference is cast to signed, so a stamp before the reference gives negative seconds: a
    // stamp 5 s earlier wraps to 2^64 - 50,000,000, which casts to -50,000,000 and yields -5.0.
    const auto ticks =
        static_cast<std::int64_t>(Platform::ToUInt64(spectrum.Context().Timestamp) - reference);
    return ToSpcFloat(static_cast<double>(ticks) / 10'000'000.0);
}

// The directory of a file with own X arrays but none yet, built from its sub-file headers; a file being
// converted has its one header behind its common X array.
std::vector<SpcSubfileDirectoryEntry> DirectoryFromHeaders(const AppendTarget& file,
                                                           const SpcMainHeader& mainHeader) {
    // The layout uses 4-byte floats, matching what Append writes, so the sizes found here agree
    // with those of appended sub-files.
    const SpcLayout layout(mainHeader, c_floatSize);
    std::vector<SpcSubfileDirectoryEntry> directory;
    // Sub-files start directly behind the main header and are walked in file order.
    std::uint64_t offset = SpcMainHeader::c_size;
    for (std::uint64_t i = 0; i < mainHeader.fnsub; ++i) {
        // The header of a single sub-file lies behind the common X array, where the converted sub-file ends
        // its X values.
        const std::uint64_t headerOffset = offset + (layout.FirstSubfileOffset() - SpcMainHeader::c_size);
        // This is checked before the header is read, so a damaged fnsub cannot lead the loop past
        // the sub-file area.
        CheckConditionExplained(headerOffset + SpcSubfileHeader::c_size <= mainHeader.flogoff,
                                L"The file is damaged: its sub-files run into its log block.");
        const auto header = file.ReadRecordOrZeros<SpcSubfileHeader>(headerOffset);
        // The header is followed by an X and a Y value per point, 4 bytes each; a sub-file of 1000
        // points takes the header plus 8000 bytes.
        const std::uint64_t size = SpcSubfileHeader::c_size + 2 * c_floatSize * layout.PointsOf(header);
        CheckConditionExplained(offset + size <= mainHeader.flogoff,
                                L"The file is damaged: its sub-files run into its log block.");
        // gsl::narrow throws rather than truncate an offset or size beyond 32 bits; the entry
        // takes its Z time from the header's subtime.
        directory.push_back(
            {gsl::narrow<std::uint32_t>(offset), gsl::narrow<std::uint32_t>(size), header.subtime});
        offset += size;
    }
    // The walk must end exactly at the log block, so the built directory covers every byte before
    // it.
    CheckConditionExplained(offset == mainHeader.flogoff,
                            L"The file is damaged: its log block does not follow its sub-files.");
    return directory;
}

// Appends bytes to the end of the buffer; the helpers below build each piece in the order it is
// written.
void PutBytes(std::vector<std::byte>& bytes, std::span<const std::byte> more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
}

template <typename Record> void PutRecord(std::vector<std::byte>& bytes, const Record& record) {
    PutBytes(bytes, EncodeRecord(record));
}

// Appends the first count values as 4-byte SPC floats; count must not exceed values.size().
void PutFloats(std::vector<std::byte>& bytes, const std::vector<double>& values, std::size_t count) {
    const std::size_t start = bytes.size();
    bytes.resize(start + 4 * count);
    StoreSpcFloats(std::span(bytes.data() + start, 4 * count), std::span(values).first(count));
}

} // namespace

void Append(std::wstring fileName, const Spectrum& spectrum, const SaveSpectrumParametersSpc* parameters) {
    CheckPointer(parameters);
    const std::wstring& name = fileName;
    const std::vector<double>& x = spectrum.X();
    const std::vector<double>& y = spectrum.Y();
    // The point count comes from Y, and X must match it one to one.
    const std::size_t count = y.size();
    CheckCondition(x.size() == count);

    std::error_code openError;
    auto lock = Platform::FileLock::Open(name, Platform::FileAccess::ReadWrite,
                                         Platform::FileDisposition::OpenExisting,
                                         Platform::LockKind::Exclusive, openError);
    // A missing file or path fails this stated check; any other open failure raises the user
    // message below.
    CheckConditionStated(openError != std::errc::no_such_file_or_directory &&
                             openError != std::errc::not_a_directory,
                         "PathFileExists(name.c_str())");
    if (!lock.has_value()) {
        RaiseUserMessage(UserMessage::CannotOpenForOutput, name, openError);
    }
    // The rollback runs before anything is read, so the header and sizes below are those of the
    // file as it was before an interrupted append.
    Platform::RollBackInterruptedAppend(*lock, name);
    AppendTarget file(*lock, name);

    // Nothing is written before every check below has passed.
    const auto mainHeader = file.ReadRecordOrZeros<SpcMainHeader>(0);
    const std::int32_t format = parameters->SpectrumFormat;
    // The new sub-file's subindx is the old fnsub narrowed to 16 bits, which this bound keeps in
    // range.
    CheckCondition(mainHeader.fnsub <= numeric_limits<WORD>::max());
    // A file flagged TMULTI holds more than one sub-file; otherwise it holds exactly one.
    if (mainHeader.ftflgs & TMULTI) {
        CheckCondition(mainHeader.fnsub > 1);
    } else {
        CheckCondition(mainHeader.fnsub == 1);
    }
    CheckCondition(mainHeader.fversn == 0x4B);
    CheckCondition(mainHeader.fexp == -128);
    // Even and common X files share one X axis: the point count must match, and the first and last
    // X must lie within half a step of ffirst and flast. For 3601 points from 400 to 4000, res is
    // 1, so ffirst must be within 0.5 of x[0].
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
    // Each format needs its own flags; any other format value passes this switch without a flag
    // check.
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
        break;
    }
    if (format != SpectrumFormatOwnX) {
        // A sub-file without X array would break a file whose sub-files have their own.
        CheckCondition(!(mainHeader.ftflgs & TXYXYS));
    }
    // The new header sets fwplanes to 1 and fwinc to 0, so the old values must already agree with
    // that.
    CheckCondition(mainHeader.fwplanes == 0 || mainHeader.fwplanes == 1);
    CheckCondition(mainHeader.fwinc == 0);
    CheckConditionExplained(count > 0, L"The spectrum has no points; an SPC file needs at least one.");

    const SpcLayout oldLayout(mainHeader, c_floatSize);
    const bool ownX = format == SpectrumFormatOwnX;
    const bool hadOwnX = oldLayout.XForm() == SpcXForm::PerSubfile;
    const bool hasDirectory = oldLayout.DirectoryOffset().has_value();
    const std::uint64_t logOffset = mainHeader.flogoff;
    // In an own-X file with a directory, fnpts holds the directory's offset rather than a point
    // count, as written below.
    const std::uint64_t oldCount = mainHeader.fnpts;
    const std::uint64_t subfileCount = mainHeader.fnsub;

    // The new data goes where the old layout ends, so that layout has to be whole.
    CheckConditionExplained(logOffset >= SpcMainHeader::c_size &&
                                logOffset + SpcLogBlockHeader::c_size <= file.Size(),
                            L"The file is damaged: it ends before its log block.");
    // Without own X arrays, all sub-files are the same size, so the log block must start exactly
    // behind the last of them.
    if (!hadOwnX) {
        CheckConditionExplained(logOffset == oldLayout.FirstSubfileOffset() +
                                                 subfileCount * oldLayout.SubfileSize(oldCount),
                                L"The file is damaged: its log block does not follow its sub-files.");
    } else if (hasDirectory) {
        // With a directory, the log block follows the directory's fnsub entries, which start at
        // the offset held in fnpts.
        CheckConditionExplained(
            oldCount >= SpcMainHeader::c_size &&
                logOffset == oldCount + SpcSubfileDirectoryEntry::c_size * subfileCount,
            L"The file is damaged: its log block does not follow its sub-file directory.");
    }

    // The new sub-file takes the place of the directory, if there is one, else of the log block: what lies
    // there is read once, to be carried behind the new data and to put back should a write fail. The read
    // begins with the last sub-file when its Z time decides the order flags.
    const std::uint64_t subfileOffset = ownX && hasDirectory ? oldCount : logOffset;
    // For equal-size sub-files, reading from the last one brings its header into the end window,
    // so the order check below reads it from memory.
    const bool lastZFromHeader = subfileCount > 1 && !(mainHeader.ftflgs & TRANDM) && !ownX;
    const std::uint64_t lastSubfileOffset = logOffset - oldLayout.SubfileSize(oldCount);
    const std::uint64_t readFrom = lastZFromHeader ? lastSubfileOffset : subfileOffset;
    // The span runs from the new sub-file's place to the end of the file; the earlier checks keep
    // readFrom at or below subfileOffset.
    const std::span<const std::byte> replaced = file.ReadToEnd(readFrom).subspan(subfileOffset - readFrom);
    // The old directory is carried over only when an own-X file already has one; otherwise this
    // span is empty.
    const std::span<const std::byte> oldDirectory =
        replaced.first(ownX && hasDirectory ? SpcSubfileDirectoryEntry::c_size * subfileCount : 0);
    const auto logHeader = DecodeRecord<SpcLogBlockHeader>(
        replaced.subspan(oldDirectory.size()).first<SpcLogBlockHeader::c_size>());
    // logsizm must be logsizd rounded up to 4096: a logsizd of 5000 needs a logsizm of 8192.
    CheckCondition(logHeader.logsizm == ((logHeader.logsizd + 4095) & ~4095));
    CheckConditionExplained(logHeader.logsizd >=
                                    SpcLogBlockHeader::c_size + std::uint64_t{logHeader.logbins} &&
                                logOffset + logHeader.logsizd <= file.Size(),
                            L"The file is damaged: its log block is cut short.");
    // The new data overwrites from subfileOffset onwards, so anything behind the log block would
    // be lost.
    CheckConditionExplained(
        logOffset + logHeader.logsizd == file.Size(),
        L"The file does not end with its log block: an append would write over what follows it.");
    const std::span<const std::byte> logBlock = replaced.subspan(oldDirectory.size(), logHeader.logsizd);

    // Z times are seconds from the first spectrum's time stamp, taken from the binary log, or from
    // the file date when there is no binary log.
    const std::uint64_t reference =
        logHeader.logbins != 0
            ? Platform::ToUInt64(LoadSpectrum(logBlock.subspan(SpcLogBlockHeader::c_size, logHeader.logbins))
                                     .Context()
                                     .Timestamp)
            : FileTimeOfSpcDate(mainHeader.fdate);
    const float zTime = ZTime(spectrum, reference);

    // A file converted to own X, or one with own X but no directory, gets its directory built from
    // its sub-file headers.
    const std::vector<SpcSubfileDirectoryEntry> builtDirectory =
        ownX && !hasDirectory ? DirectoryFromHeaders(file, mainHeader)
                              : std::vector<SpcSubfileDirectoryEntry>{};

    // For 1000 points this is the header plus 8000 bytes with own X, or plus 4000 bytes without.
    const std::uint64_t subfileSize = SpcSubfileHeader::c_size + (ownX ? 8 : 4) * std::uint64_t{count};
    const std::uint64_t directoryOffset = subfileOffset + subfileSize;
    // For own X, the directory, grown to one entry per sub-file including the new one, sits
    // between the new sub-file and the log block.
    const std::uint64_t newLogOffset =
        ownX ? directoryOffset + SpcSubfileDirectoryEntry::c_size * (subfileCount + 1) : directoryOffset;
    CheckConditionExplained(
        newLogOffset + logHeader.logsizd <= c_largestFileSize,
        L"The file would grow beyond the 4 GiB that the offsets of an SPC file can address.");

    SpcMainHeader newHeader = mainHeader;
    // A second sub-file makes the file multi and ordered.
    if (subfileCount == 1) {
        newHeader.ftflgs |= TMULTI | TORDRD;
    } else if (!(mainHeader.ftflgs & TRANDM)) {
        float first = 0;
        float last = 0;
        if (ownX) {
            const auto entry = [&](std::uint64_t i) {
                return builtDirectory.empty() ? DecodeRecord<SpcSubfileDirectoryEntry>(
                                                    oldDirectory.subspan(i * SpcSubfileDirectoryEntry::c_size)
                                                        .first<SpcSubfileDirectoryEntry::c_size>())
                                              : builtDirectory[i];
            };
            first = entry(0).ssftime;
            last = entry(subfileCount - 1).ssftime;
        } else {
            // The first header is in the start window and the last one in the end window read
            // above.
            first = file.ReadRecordOrZeros<SpcSubfileHeader>(oldLayout.FirstSubfileOffset()).subtime;
            last = file.ReadRecordOrZeros<SpcSubfileHeader>(lastSubfileOffset).subtime;
        }
        if ((last > first && zTime < last) || (first > last && zTime > last)) {
            newHeader.ftflgs = static_cast<std::uint8_t>((newHeader.ftflgs & ~TORDRD) | TRANDM);
        }
    }
    newHeader.fnsub = mainHeader.fnsub + 1;
    if (ownX) {
        newHeader.ftflgs |= TXYXYS;
        // For own X, fnpts now holds the offset of the directory.
        newHeader.fnpts = gsl::narrow<std::uint32_t>(directoryOffset);
    }
    newHeader.flogoff = gsl::narrow<std::uint32_t>(newLogOffset);
    newHeader.fwplanes = 1;
    newHeader.fwinc = 0;
    newHeader.fwtype = c_wTypeDegreesCelsius;

    SpcSubfileHeader subfileHeader;
    subfileHeader.subexp = c_floatExponent;
    // subindx counts from zero, so the new sub-file's index is the old sub-file count.
    subfileHeader.subindx = gsl::narrow<std::uint16_t>(mainHeader.fnsub);
    subfileHeader.subtime = zTime;
    subfileHeader.subnext = zTime;
    subfileHeader.subnpts = ownX ? gsl::narrow<std::uint32_t>(count) : 0;
    subfileHeader.subwlevel = ToSpcFloat(spectrum.SensorTemperature());

    // The new sub-file, then what it displaces: the directory, grown by the new entry, and the log block.
    std::vector<std::byte> subfile;
    subfile.reserve(gsl::narrow<std::size_t>(subfileSize));
    PutRecord(subfile, subfileHeader);
    if (ownX) {
        PutFloats(subfile, x, count);
    }
    PutFloats(subfile, y, count);
    std::vector<std::byte> newEntries;
    if (ownX) {
        // A built directory has no old bytes to carry over, so all its entries are written here;
        // otherwise the old directory is written unchanged ahead of the new entry.
        for (const auto& entry : builtDirectory) {
            PutRecord(newEntries, entry);
        }
        PutRecord(newEntries, SpcSubfileDirectoryEntry{gsl::narrow<std::uint32_t>(subfileOffset),
                                                       gsl::narrow<std::uint32_t>(subfileSize), zTime});
    }

    // A converted file keeps its Y values in place: its sub-file header moves in front of its X array.
    std::vector<std::byte> converted;
    // When converting, this reads the common X array (4 bytes per old point) and the single
    // sub-file header behind it; otherwise it reads nothing.
    const std::vector<std::byte> unconverted =
        file.ReadBytes(SpcMainHeader::c_size, ownX && !hadOwnX ? 4 * oldCount + SpcSubfileHeader::c_size : 0);
    if (ownX && !hadOwnX) {
        auto header = DecodeRecord<SpcSubfileHeader>(
            std::span(unconverted).subspan(4 * oldCount).first<SpcSubfileHeader::c_size>());
        header.subnpts = mainHeader.fnpts;
        PutRecord(converted, header);
        // Header plus X takes as many bytes as X plus header, so the old Y values keep their
        // offset and are not rewritten.
        PutBytes(converted, std::span(unconverted).first(4 * oldCount));
    }

    const auto newHeaderBytes = EncodeRecord(newHeader);
    const std::vector<std::byte> headerBytes = file.ReadBytes(0, SpcMainHeader::c_size);
    // The main header goes last: until it is written the file reads as it was.
    const std::array<Platform::FileRegion, 3> regions{
        Platform::FileRegion{subfileOffset, {subfile, oldDirectory, newEntries, logBlock}, replaced},
        Platform::FileRegion{SpcMainHeader::c_size, {converted}, std::span(unconverted)},
        Platform::FileRegion{0, {newHeaderBytes}, headerBytes},
    };
    // The regions are passed with the old file size and the old bytes of each, so a write that
    // fails part-way can put the file back.
    Platform::WriteRegionsRestorably(lock->File(), name, file.Size(), regions);
}

} // namespace Tavrin::Kyt::QuilletSpc
