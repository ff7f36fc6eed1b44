#include "append/appender.h"

#include "conversion/codemaps.h"
#include "diagnostics/checksite.h"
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
#include "spcfilereader.h"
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
    const auto ticks =
        static_cast<std::int64_t>(Platform::ToUInt64(spectrum.Context().Timestamp) - reference);
    return ToSpcFloat(static_cast<double>(ticks) / 10'000'000.0);
}

// The directory of a file with own X arrays but none yet, built from its sub-file headers; a file being
// converted has its one header behind its common X array.
std::vector<SpcSubfileDirectoryEntry> DirectoryFromHeaders(const SpcFileReader& file,
                                                           const SpcMainHeader& mainHeader,
                                                           const SpcLayout& layout, const CheckSite& site) {
    std::vector<SpcSubfileDirectoryEntry> directory;
    std::uint64_t offset = SpcMainHeader::c_size;
    for (std::uint64_t i = 0; i < mainHeader.fnsub; ++i) {
        // The header of a single sub-file lies behind the common X array, where the converted sub-file ends
        // its X values.
        const std::uint64_t headerOffset = offset + (layout.FirstSubfileOffset() - SpcMainHeader::c_size);
        CheckConditionExplainedAt(site, headerOffset + SpcSubfileHeader::c_size <= mainHeader.flogoff,
                                  L"The file is damaged: its sub-files run into its log block.");
        const auto header = file.ReadRecordOrZeros<SpcSubfileHeader>(headerOffset);
        const std::uint64_t size = SpcSubfileHeader::c_size + 2 * c_floatSize * layout.PointsOf(header);
        CheckConditionExplainedAt(site, offset + size <= mainHeader.flogoff,
                                  L"The file is damaged: its sub-files run into its log block.");
        directory.push_back(
            {gsl::narrow<std::uint32_t>(offset), gsl::narrow<std::uint32_t>(size), header.subtime});
        offset += size;
    }
    CheckConditionExplainedAt(site, offset == mainHeader.flogoff,
                              L"The file is damaged: its log block does not follow its sub-files.");
    return directory;
}

void PutBytes(std::vector<std::byte>& bytes, std::span<const std::byte> more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
}

template <typename Record> void PutRecord(std::vector<std::byte>& bytes, const Record& record) {
    PutBytes(bytes, EncodeRecord(record));
}

void PutFloats(std::vector<std::byte>& bytes, const std::vector<double>& values, std::size_t count) {
    const std::size_t start = bytes.size();
    bytes.resize(start + 4 * count);
    StoreSpcFloats(std::span(bytes.data() + start, 4 * count), std::span(values).first(count));
}

// The target under its exclusive lock, after any interrupted append has been put back.
SpcFileReader LockTarget(const std::wstring& name, const CheckSite& site) {
    std::error_code openError;
    auto lock = Platform::FileLock::Open(name, Platform::FileAccess::ReadWrite,
                                         Platform::FileDisposition::OpenExisting,
                                         Platform::LockKind::Exclusive, openError);
    CheckConditionStatedAt(
        site, openError != std::errc::no_such_file_or_directory && openError != std::errc::not_a_directory,
        "PathFileExists(name.c_str())");
    if (!lock.has_value()) {
        RaiseUserMessage(UserMessage::CannotOpenForOutput, name, openError);
    }
    // A folder, pipe or device opens but is no file to append to.
    if (!lock->Status().regular) {
        RaiseUserMessage(UserMessage::CannotOpenForOutput, name);
    }
    Platform::RollBackInterruptedAppend(*lock);
    return SpcFileReader(std::move(*lock));
}

// The main header agrees with the spectrum and the format, in the order that hosts know.
void CheckMainHeader(const SpcMainHeader& mainHeader, const Spectrum& spectrum, std::int32_t format,
                     const CheckSite& site) {
    const std::vector<double>& x = spectrum.X();
    const std::size_t count = spectrum.Y().size();
    CheckConditionAt(site, mainHeader.fnsub <= numeric_limits<WORD>::max());
    if (mainHeader.ftflgs & TMULTI) {
        CheckConditionAt(site, mainHeader.fnsub > 1);
    } else {
        CheckConditionAt(site, mainHeader.fnsub == 1);
    }
    CheckConditionAt(site, mainHeader.fversn == 0x4B);
    CheckConditionAt(site, mainHeader.fexp == -128);
    if (format != SpectrumFormatOwnX) {
        CheckConditionAt(site, mainHeader.fnpts == count);
        if (count > 1) {
            const double res = std::fabs(x[count - 1] - x[0]) / static_cast<double>(count - 1);
            CheckConditionStatedAt(site, std::fabs(mainHeader.ffirst - x[0]) < res / 2,
                                   "fabs(mainHeader.ffirst - spectrum.X[0]) < res / 2");
            CheckConditionStatedAt(site, std::fabs(mainHeader.flast - x[count - 1]) < res / 2,
                                   "fabs(mainHeader.flast - spectrum.X[count - 1]) < res / 2");
        }
    }
    CheckConditionStatedAt(site, mainHeader.fxtype == XUnitToXType(spectrum.XUnit()),
                           "mainHeader.fxtype == XUnitToXType(spectrum.XUnit)");
    // The Y code is a byte either way: YTRANS is 128 in the file and -128 as the map's signed byte.
    CheckConditionStatedAt(site,
                           mainHeader.fytype == static_cast<std::uint8_t>(YUnitToYType(spectrum.YUnit())),
                           "mainHeader.fytype == YUnitToYType(spectrum.YUnit)");
    CheckConditionAt(site, mainHeader.fztype == XSECS);
    switch (format) {
    case SpectrumFormatEvenX:
        CheckConditionAt(site, !(mainHeader.ftflgs & TXVALS));
        break;
    case SpectrumFormatCommonX:
        CheckConditionAt(site, (mainHeader.ftflgs & TXVALS) && !(mainHeader.ftflgs & TXYXYS));
        break;
    case SpectrumFormatOwnX:
        CheckConditionAt(site, (mainHeader.ftflgs & TXVALS) &&
                                   ((mainHeader.ftflgs & TXYXYS) || !(mainHeader.ftflgs & TMULTI)));
        break;
    default:
        break;
    }
    if (format != SpectrumFormatOwnX) {
        // A sub-file without X array would break a file whose sub-files have their own.
        CheckConditionAt(site, !(mainHeader.ftflgs & TXYXYS));
    }
    CheckConditionAt(site, mainHeader.fwplanes == 0 || mainHeader.fwplanes == 1);
    CheckConditionAt(site, mainHeader.fwinc == 0);
    CheckConditionExplainedAt(site, count > 0,
                              L"The spectrum has no points; an SPC file needs at least one.");
}

// Where the append puts what, decided before the first write; spans view the target's bytes.
struct AppendPlan {
    bool ownX = false;
    bool converts = false; // a file with a common X array takes its first X array of its own
    std::uint64_t subfileOffset = 0;
    std::uint64_t subfileSize = 0;
    std::uint64_t directoryOffset = 0;
    std::uint64_t newLogOffset = 0;
    std::uint64_t firstSubfileOffset = 0;
    std::uint64_t lastSubfileOffset = 0;
    // What the new sub-file displaces, from its place to the end: the old directory and the log block.
    std::span<const std::byte> replaced;
    std::span<const std::byte> oldDirectory;
    std::span<const std::byte> logBlock;
    std::vector<SpcSubfileDirectoryEntry> builtDirectory;
    float zTime = 0.0F;
};

// Checks that the old layout is whole, reads what the new sub-file displaces, and places the new data.
AppendPlan PlanAppend(const SpcFileReader& file, const SpcMainHeader& mainHeader, const Spectrum& spectrum,
                      std::int32_t format, const CheckSite& site) {
    const std::size_t count = spectrum.Y().size();
    const SpcLayout oldLayout(mainHeader, c_floatSize);
    AppendPlan plan;
    plan.ownX = format == SpectrumFormatOwnX;
    const bool ownX = plan.ownX;
    const bool hadOwnX = oldLayout.XForm() == SpcXForm::PerSubfile;
    plan.converts = ownX && !hadOwnX;
    const bool hasDirectory = oldLayout.DirectoryOffset().has_value();
    const std::uint64_t logOffset = mainHeader.flogoff;
    const std::uint64_t oldCount = mainHeader.fnpts;
    const std::uint64_t subfileCount = mainHeader.fnsub;

    // The new data goes where the old layout ends, so that layout has to be whole.
    CheckConditionExplainedAt(
        site, logOffset >= SpcMainHeader::c_size && logOffset + SpcLogBlockHeader::c_size <= file.Size(),
        L"The file is damaged: it ends before its log block.");
    if (!hadOwnX) {
        CheckConditionExplainedAt(site,
                                  logOffset == oldLayout.FirstSubfileOffset() +
                                                   subfileCount * oldLayout.SubfileSize(oldCount),
                                  L"The file is damaged: its log block does not follow its sub-files.");
    } else if (hasDirectory) {
        CheckConditionExplainedAt(
            site,
            oldCount >= SpcMainHeader::c_size &&
                logOffset == oldCount + SpcSubfileDirectoryEntry::c_size * subfileCount,
            L"The file is damaged: its log block does not follow its sub-file directory.");
    }

    // The new sub-file takes the place of the directory, if there is one, else of the log block: what lies
    // there is read once, to be carried behind the new data and to put back should a write fail. The read
    // begins with the last sub-file when its Z time decides the order flags.
    plan.subfileOffset = ownX && hasDirectory ? oldCount : logOffset;
    const bool lastZFromHeader = subfileCount > 1 && !(mainHeader.ftflgs & TRANDM) && !ownX;
    plan.firstSubfileOffset = oldLayout.FirstSubfileOffset();
    plan.lastSubfileOffset = logOffset - oldLayout.SubfileSize(oldCount);
    const std::uint64_t readFrom = lastZFromHeader ? plan.lastSubfileOffset : plan.subfileOffset;
    plan.replaced = file.ReadToEnd(readFrom, L"the log block").subspan(plan.subfileOffset - readFrom);
    plan.oldDirectory =
        plan.replaced.first(ownX && hasDirectory ? SpcSubfileDirectoryEntry::c_size * subfileCount : 0);
    const auto logHeader = DecodeRecord<SpcLogBlockHeader>(
        plan.replaced.subspan(plan.oldDirectory.size()).first<SpcLogBlockHeader::c_size>());
    CheckConditionAt(site, logHeader.logsizm == ((logHeader.logsizd + 4095) & ~4095));
    CheckConditionExplainedAt(site,
                              logHeader.logsizd >=
                                      SpcLogBlockHeader::c_size + std::uint64_t{logHeader.logbins} &&
                                  logOffset + logHeader.logsizd <= file.Size(),
                              L"The file is damaged: its log block is cut short.");
    CheckConditionExplainedAt(
        site, logOffset + logHeader.logsizd == file.Size(),
        L"The file does not end with its log block: an append would write over what follows it.");
    plan.logBlock = plan.replaced.subspan(plan.oldDirectory.size(), logHeader.logsizd);

    const std::uint64_t reference =
        logHeader.logbins != 0
            ? Platform::ToUInt64(
                  LoadSpectrum(plan.logBlock.subspan(SpcLogBlockHeader::c_size, logHeader.logbins))
                      .Context()
                      .Timestamp)
            : FileTimeOfSpcDate(mainHeader.fdate);
    plan.zTime = ZTime(spectrum, reference);

    if (ownX && !hasDirectory) {
        plan.builtDirectory = DirectoryFromHeaders(file, mainHeader, oldLayout, site);
    }
    plan.subfileSize = SpcSubfileHeader::c_size + (ownX ? 8 : 4) * std::uint64_t{count};
    plan.directoryOffset = plan.subfileOffset + plan.subfileSize;
    const std::uint64_t newLogOffset =
        ownX ? plan.directoryOffset + SpcSubfileDirectoryEntry::c_size * (subfileCount + 1)
             : plan.directoryOffset;
    CheckConditionExplainedAt(
        site, newLogOffset + logHeader.logsizd <= c_largestFileSize,
        L"The file would grow beyond the 4 GiB that the offsets of an SPC file can address.");
    plan.newLogOffset = newLogOffset;
    return plan;
}

// The main header after the append: one more sub-file, the order flags by the new Z time, the new places.
SpcMainHeader NewMainHeader(const SpcFileReader& file, const SpcMainHeader& mainHeader,
                            const AppendPlan& plan) {
    SpcMainHeader newHeader = mainHeader;
    const std::uint64_t subfileCount = mainHeader.fnsub;
    if (subfileCount == 1) {
        newHeader.ftflgs |= TMULTI | TORDRD;
    } else if (!(mainHeader.ftflgs & TRANDM)) {
        float first = 0;
        float last = 0;
        if (plan.ownX) {
            const auto entry = [&](std::uint64_t i) {
                return plan.builtDirectory.empty()
                           ? DecodeRecord<SpcSubfileDirectoryEntry>(
                                 plan.oldDirectory.subspan(i * SpcSubfileDirectoryEntry::c_size)
                                     .first<SpcSubfileDirectoryEntry::c_size>())
                           : plan.builtDirectory[i];
            };
            first = entry(0).ssftime;
            last = entry(subfileCount - 1).ssftime;
        } else {
            first = file.ReadRecordOrZeros<SpcSubfileHeader>(plan.firstSubfileOffset).subtime;
            last = file.ReadRecordOrZeros<SpcSubfileHeader>(plan.lastSubfileOffset).subtime;
        }
        if ((last > first && plan.zTime < last) || (first > last && plan.zTime > last)) {
            newHeader.ftflgs = static_cast<std::uint8_t>((newHeader.ftflgs & ~TORDRD) | TRANDM);
        }
    }
    newHeader.fnsub = mainHeader.fnsub + 1;
    if (plan.ownX) {
        newHeader.ftflgs |= TXYXYS;
        newHeader.fnpts = gsl::narrow<std::uint32_t>(plan.directoryOffset);
    }
    newHeader.flogoff = gsl::narrow<std::uint32_t>(plan.newLogOffset);
    newHeader.fwplanes = 1;
    newHeader.fwinc = 0;
    newHeader.fwtype = c_wTypeDegreesCelsius;
    return newHeader;
}

// The new sub-file: its header, its own X values in format 1, its Y values.
std::vector<std::byte> SubfileBytes(const Spectrum& spectrum, const SpcMainHeader& mainHeader,
                                    const AppendPlan& plan) {
    const std::size_t count = spectrum.Y().size();
    SpcSubfileHeader subfileHeader;
    subfileHeader.subexp = c_floatExponent;
    subfileHeader.subindx = gsl::narrow<std::uint16_t>(mainHeader.fnsub);
    subfileHeader.subtime = plan.zTime;
    subfileHeader.subnext = plan.zTime;
    subfileHeader.subnpts = plan.ownX ? gsl::narrow<std::uint32_t>(count) : 0;
    subfileHeader.subwlevel = ToSpcFloat(spectrum.SensorTemperature());
    std::vector<std::byte> subfile;
    subfile.reserve(gsl::narrow<std::size_t>(plan.subfileSize));
    PutRecord(subfile, subfileHeader);
    if (plan.ownX) {
        PutFloats(subfile, spectrum.X(), count);
    }
    PutFloats(subfile, spectrum.Y(), count);
    return subfile;
}

// The directory's entries that the append adds: those built from the headers, and the new sub-file's.
std::vector<std::byte> NewDirectoryEntries(const AppendPlan& plan) {
    std::vector<std::byte> entries;
    if (plan.ownX) {
        for (const auto& entry : plan.builtDirectory) {
            PutRecord(entries, entry);
        }
        PutRecord(entries,
                  SpcSubfileDirectoryEntry{gsl::narrow<std::uint32_t>(plan.subfileOffset),
                                           gsl::narrow<std::uint32_t>(plan.subfileSize), plan.zTime});
    }
    return entries;
}

// Writes the new data behind the old, the main header last, so that until then the file reads as it was;
// a failed write puts every byte back.
void WriteAppend(const SpcFileReader& file, const SpcMainHeader& mainHeader, const Spectrum& spectrum,
                 const AppendPlan& plan) {
    const std::vector<std::byte> subfile = SubfileBytes(spectrum, mainHeader, plan);
    const std::vector<std::byte> newEntries = NewDirectoryEntries(plan);

    // A converted file keeps its Y values in place: its sub-file header moves in front of its X array.
    const std::uint64_t oldCount = mainHeader.fnpts;
    std::vector<std::byte> converted;
    const std::vector<std::byte> unconverted =
        file.ReadBytes(SpcMainHeader::c_size, plan.converts ? 4 * oldCount + SpcSubfileHeader::c_size : 0,
                       L"the first sub-file");
    if (plan.converts) {
        auto header = DecodeRecord<SpcSubfileHeader>(
            std::span(unconverted).subspan(4 * oldCount).first<SpcSubfileHeader::c_size>());
        header.subnpts = mainHeader.fnpts;
        PutRecord(converted, header);
        PutBytes(converted, std::span(unconverted).first(4 * oldCount));
    }

    const auto newHeaderBytes = EncodeRecord(NewMainHeader(file, mainHeader, plan));
    const std::vector<std::byte> headerBytes = file.ReadBytes(0, SpcMainHeader::c_size, L"the main header");
    const std::array<Platform::FileRegion, 3> regions{
        Platform::FileRegion{
            plan.subfileOffset, {subfile, plan.oldDirectory, newEntries, plan.logBlock}, plan.replaced},
        Platform::FileRegion{SpcMainHeader::c_size, {converted}, std::span(unconverted)},
        Platform::FileRegion{0, {newHeaderBytes}, headerBytes},
    };
    Platform::WriteRegionsRestorably(file.Lock(), file.Size(), regions);
}

} // namespace

void Append(std::wstring fileName, const Spectrum& spectrum, const SaveSpectrumParametersSpc* parameters) {
    const CheckSite site = TAVRIN_CHECK_SITE();
    CheckPointer(parameters);
    const std::wstring& name = fileName;
    const std::vector<double>& x = spectrum.X();
    const std::size_t count = spectrum.Y().size();
    CheckConditionAt(site, x.size() == count);

    const SpcFileReader file = LockTarget(name, site);
    // Nothing is written before every check has passed.
    const auto mainHeader = file.ReadRecordOrZeros<SpcMainHeader>(0);
    CheckMainHeader(mainHeader, spectrum, parameters->SpectrumFormat, site);
    const AppendPlan plan = PlanAppend(file, mainHeader, spectrum, parameters->SpectrumFormat, site);
    WriteAppend(file, mainHeader, spectrum, plan);
}

} // namespace Tavrin::Kyt::QuilletSpc
