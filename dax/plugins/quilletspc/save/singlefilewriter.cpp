/*
 * Builds a complete one-spectrum SPC file as bytes in memory, then puts those bytes in place of
 * the target file in a single replacement. StartFile lays out the main header, the X array when
 * the format has one, the sub-file header, the Y array, a zero-filled gap for the log block
 * header, and the binary log, and records where the log block starts and how long its binary part
 * is. FinishFile appends the log text and its terminator, then writes the finished log block
 * header into that gap. SaveSingleFile runs both steps before it touches the file system. It then
 * locks the target (or checks its folder when there is no file yet), rolls back any interrupted
 * append, and replaces the content.
 */
#include "save/singlefilewriter.h"

#include "binarylog.h"
#include "conversion/codemaps.h"
#include "conversion/logtextwriter.h"
#include "diagnostics/tavrinexception.h"
#include "platform/codepage.h"
#include "platform/filelock.h"
#include "platform/filereplace.h"
#include "platform/files.h"
#include "platform/interruptedappend.h"
#include "records/spcdate.h"
#include "records/spcfloats.h"
#include "records/spcrecords.h"
#include "spectrum.h"
#include "stringhelper.h"
#include "usermessages.h"

#include <gsl/narrow>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <unistd.h>

namespace Tavrin::Kyt::QuilletSpc {

using namespace Common;

namespace {

using DWORD = std::uint32_t;
using std::numeric_limits;

// The first up to N - 1 characters of text in the thread's ANSI code page, so that the field ends in a NUL.
template <std::size_t N> void SetHeaderText(std::array<char, N>& field, std::wstring_view text) {
    // Cutting the wide text to N - 1 characters first keeps the conversion short. The byte count
    // is bounded again because one character may become several bytes, and an embedded NUL ends
    // the text early; find returns npos when there is none, which std::min passes over. Example: N
    // = 10 and 20 characters give 9 converted characters, and at most 9 bytes are copied.
    const std::string ansi = Platform::ToAnsi(text.substr(0, std::min(text.size(), N - 1)));
    const std::size_t length = std::min({ansi.size(), ansi.find('\0'), N - 1});
    std::copy_n(ansi.begin(), length, field.begin());
}

// Grows content by 4 bytes per value, then has StoreSpcFloats fill that new tail from the first
// count values; values must hold at least count entries.
void AppendFloats(std::string& content, const std::vector<double>& values, std::size_t count) {
    const std::size_t start = content.size();
    content.resize(start + 4 * count);
    StoreSpcFloats(std::span(reinterpret_cast<std::byte*>(content.data()) + start, 4 * count),
                   std::span(values).first(count));
}

template <typename Record> void AppendRecord(std::string& content, const Record& record) {
    const auto bytes = EncodeRecord(record);
    content.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Refuses, before anything is written, a target that exists but cannot be opened for writing and, for a new
// file, a folder that cannot take one; holds the target's exclusive lock until its content is replaced.
std::optional<Platform::FileLock> LockTarget(const Platform::FileTarget& target) {
    std::error_code error;
    auto lock = Platform::FileLock::Open(target, Platform::FileAccess::ReadWrite,
                                         Platform::FileDisposition::OpenExisting,
                                         Platform::LockKind::Exclusive, error);
    if (lock.has_value()) {
        return lock;
    }
    if (error != std::errc::no_such_file_or_directory) {
        RaiseUserMessage(UserMessage::CannotOpenForOutput, target.name, error);
    }
    // A path whose last part is empty names a folder, so no new file can be made there.
    if (target.resolved.filename().empty()) {
        RaiseUserMessage(UserMessage::CannotOpenForOutput, target.name,
                         std::make_error_code(std::errc::is_a_directory));
    }
    // A new file needs a folder the process can both write to and enter.
    if (::access(Platform::FolderOf(target.resolved).c_str(), W_OK | X_OK) != 0) {
        RaiseUserMessage(UserMessage::CannotOpenForOutput, target.name,
                         std::error_code(errno, std::system_category()));
    }
    // An empty result means the file does not exist yet and may be created.
    return std::nullopt;
}

} // namespace

namespace {

// The file up to its log text: records, arrays, room for the log block header, and the binary log.
struct FileStart {
    std::string content;
    std::uint64_t logOffset = 0;
    std::size_t binarySize = 0;
};

FileStart StartFile(const Spectrum& spectrum, std::wstring_view timestamp, SpectrumFormat format) {
    const std::vector<double>& x = spectrum.X();
    const std::vector<double>& y = spectrum.Y();
    const std::size_t count = y.size();
    if (count == 0) {
        CTavrinException(L"The spectrum has no points; an SPC file needs at least one.").Throw();
    }
    CheckCondition(x.size() == count);

    SpcMainHeader mainHeader;
    // The evenly spaced format stores only ffirst and flast; every other format sets TXVALS and
    // writes the full X array ahead of the sub-file header.
    mainHeader.ftflgs = format == SpectrumFormatEvenX ? 0 : TXVALS;
    mainHeader.fversn = c_newFormatVersion;
    mainHeader.fexper = ExperimentType(spectrum.SpectrometerDescription());
    mainHeader.fexp = c_floatExponent;
    // Only the two ends of X in the evenly spaced format; the binary log keeps the whole vector.
    mainHeader.ffirst = x.front();
    mainHeader.flast = x[count - 1];
    mainHeader.fnsub = 1;
    mainHeader.fxtype = XUnitToXType(spectrum.XUnit());
    mainHeader.fytype = static_cast<std::uint8_t>(YUnitToYType(spectrum.YUnit()));
    mainHeader.fztype = XSECS;
    mainHeader.fdate = PackSpcDate(SpcDateFromTimestamp(timestamp));
    if (const auto& description = spectrum.SpectrometerDescription()) {
        SetHeaderText(mainHeader.fsource, ToString(description->SpectrometerType));
    }
    SetHeaderText(mainHeader.fcmnt, spectrum.Context().Description);
    mainHeader.fwplanes = 1;
    mainHeader.fwtype = c_wTypeDegreesCelsius;

    SpcSubfileHeader subHeader;
    subHeader.subexp = c_floatExponent;
    subHeader.subwlevel = ToSpcFloat(spectrum.SensorTemperature());

    // Every offset and size of the file is a 32-bit field.
    const std::uint64_t arrays = 4 * std::uint64_t{count} * ((mainHeader.ftflgs & TXVALS) != 0 ? 2 : 1);
    const std::uint64_t logOffset = SpcMainHeader::c_size + SpcSubfileHeader::c_size + arrays;
    CheckConditionExplained(logOffset <= numeric_limits<DWORD>::max(),
                            L"The spectrum is too large for an SPC file.");
    mainHeader.fnpts = gsl::narrow<std::uint32_t>(count);
    mainHeader.flogoff = gsl::narrow<std::uint32_t>(logOffset);

    // The records and arrays in file order; the log block header is filled in once its parts are known.
    FileStart start;
    std::string& content = start.content;
    // The reserve is only a capacity estimate; content still grows past it when the log is larger.
    content.reserve(gsl::narrow<std::size_t>(logOffset) + SpcLogBlockHeader::c_size + 24 * count + 8192);
    AppendRecord(content, mainHeader);
    if ((mainHeader.ftflgs & TXVALS) != 0) {
        AppendFloats(content, x, count);
    }
    AppendRecord(content, subHeader);
    AppendFloats(content, y, count);
    // These placeholder bytes sit at logOffset, and FinishFile later overwrites them with the
    // encoded log block header.
    content.append(SpcLogBlockHeader::c_size, '\0');
    const std::size_t binaryStart = content.size();
    AppendBinaryLog(content, spectrum);
    start.logOffset = logOffset;
    start.binarySize = content.size() - binaryStart;
    return start;
}

std::string FinishFile(FileStart start, std::string_view logText) {
    std::string& content = start.content;
    // The log block holds its header, the binary log, the text and the terminator; the whole file
    // must still fit the 32-bit offsets.
    const std::uint64_t logSize =
        SpcLogBlockHeader::c_size + start.binarySize + logText.size() + c_logTextEnd.size();
    CheckConditionExplained(start.logOffset + logSize <= numeric_limits<DWORD>::max(),
                            L"The spectrum is too large for an SPC file.");
    content += logText;
    content.append(c_logTextEnd.data(), c_logTextEnd.size());

    SpcLogBlockHeader logHeader;
    logHeader.logsizd = gsl::narrow<std::uint32_t>(logSize);
    logHeader.logsizm = LogBlockMemorySize(logHeader.logsizd);
    // The text offset counts from the start of the log block, so it skips the header and the
    // binary log.
    logHeader.logtxto = gsl::narrow<std::uint32_t>(SpcLogBlockHeader::c_size + start.binarySize);
    logHeader.logbins = gsl::narrow<std::uint32_t>(start.binarySize);
    const auto logHeaderBytes = EncodeRecord(logHeader);
    std::copy_n(reinterpret_cast<const char*>(logHeaderBytes.data()), logHeaderBytes.size(),
                content.begin() + gsl::narrow<std::ptrdiff_t>(start.logOffset));
    // content refers into the by-value parameter, so moving it out avoids copying the whole file.
    return std::move(content);
}

} // namespace

std::string MakeSingleFileContent(const Spectrum& spectrum, std::wstring_view timestamp,
                                  SpectrumFormat format, std::wstring_view customInformation) {
    FileStart start = StartFile(spectrum, timestamp, format);
    return FinishFile(std::move(start), MakeLogText(spectrum, customInformation));
}

void SaveSingleFile(std::wstring fileName, const Spectrum& spectrum, std::wstring timestamp,
                    const SaveSpectrumParametersSpc* parameters, std::wstring customInformation) {
    CheckPointer(parameters);
    FileStart start = StartFile(spectrum, timestamp, parameters->SpectrumFormat);
    const std::string logText = MakeLogText(spectrum, customInformation);
    // The limit leaves room for the three-byte terminator that FinishFile adds within the 32-bit
    // size.
    CheckCondition(logText.length() <= numeric_limits<DWORD>::max() - 3);
    const std::string content = FinishFile(std::move(start), logText);
    const Platform::FileTarget target = Platform::TargetOf(fileName);
    // The lock is taken only after all the content is built, so a refused target or folder leaves
    // nothing changed. It is held through the replacement.
    auto lock = LockTarget(target);
    try {
        // A file rewritten in place must not be rolled back later to what an interrupted append left.
        if (lock) {
            Platform::RollBackInterruptedAppend(*lock);
        }
        Platform::ReplaceFileContent(target, content, lock ? &*lock : nullptr, Platform::Flush::ToDisk);
    } catch (const CTavrinException& error) {
        // A write failure is turned into the cannot-open user message, which carries the system
        // error of the failure.
        RaiseUserMessage(UserMessage::CannotOpenForOutput, fileName, error.GetSystemError());
    }
}

} // namespace Tavrin::Kyt::QuilletSpc
