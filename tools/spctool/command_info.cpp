// spctool info: the records of an SPC file in the new or the old format: headers, flags, sub-files, log
// block.
#include "commands.h"
#include "fileaccess.h"
#include "infojson.h"
#include "inforecords.h"
#include "spcfilekind.h"
#include "usererror.h"

#include "conversion/anyspcunits.h"
#include "diagnostics/tavrinexception.h"
#include "platform/codepage.h"
#include "platform/unicode.h"
#include "records/spcoldrecords.h"
#include "records/spcrecords.h"
#include "spcfilereader.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Spctool {

namespace {

using namespace Tavrin::Kyt::QuilletSpc;
using Tavrin::CTavrinException;
using Tavrin::Platform::FromAnsi;
using Tavrin::Platform::FromUtf8;
using Tavrin::Platform::ToUtf8;

// 8-bit text up to its first NUL, quoted and escaped for the terminal.
template <std::size_t N> std::string Quoted(const std::array<char, N>& field) {
    // Text that has been cut is passed to json::dump, which adds quotes and escapes control
    // characters, so a tab shows as \t.
    return nlohmann::json(HeaderText(std::string_view(field.data(), field.size()))).dump();
}

std::string Hex(unsigned value, int digits) {
    char text[16];
    // Pads with zeros to at least the given width in upper-case hex. For example, Hex(0x1F, 2)
    // gives "0x1F" and Hex(5, 8) gives "0x00000005"; a longer value is not cut, so Hex(0x123, 2)
    // gives "0x123".
    std::snprintf(text, sizeof(text), "0x%0*X", digits, value);
    return text;
}

void PrintMainHeader(const SpcMainHeader& h) {
    // Names only the two experiment codes SPCNIR and SPCGEN; any other code is shown as a bare
    // number.
    std::cout << "Main header (512 bytes at 0):\n"
              << "  ftflgs    " << Hex(h.ftflgs, 2) << " (" << FlagNames(h.ftflgs) << ")\n"
              << "  fversn    " << Hex(h.fversn, 2) << "\n"
              << "  fexper    " << int{h.fexper}
              << (h.fexper == SPCNIR   ? " (SPCNIR)"
                  : h.fexper == SPCGEN ? " (SPCGEN)"
                                       : "")
              << "\n"
              << "  fexp      " << int{h.fexp}
              << (h.fexp == c_floatExponent ? " (IEEE float Y)" : " (integer Y)") << "\n"
              << "  fnpts     " << h.fnpts << "\n"
              << "  ffirst    " << h.ffirst << "\n"
              << "  flast     " << h.flast << "\n"
              << "  fnsub     " << h.fnsub << "\n"
              << "  fxtype    " << int{h.fxtype} << " (" << XTypeName(h.fxtype) << ")\n"
              << "  fytype    " << int{h.fytype} << " (" << YTypeName(h.fytype) << ")\n"
              << "  fztype    " << int{h.fztype} << " (" << SpcXzwUnit(h.fztype).name << ")\n"
              << "  fpost     " << int{h.fpost} << "\n"
              << "  fdate     " << Hex(h.fdate, 8) << " (" << DateText(h.fdate) << ")\n"
              << "  fres      " << Quoted(h.fres) << "\n"
              << "  fsource   " << Quoted(h.fsource) << "\n"
              << "  fpeakpt   " << h.fpeakpt << "\n"
              << "  fcmnt     " << Quoted(h.fcmnt) << "\n"
              << "  fcatxt    " << Quoted(h.fcatxt) << "\n"
              << "  flogoff   " << h.flogoff << "\n"
              << "  fmods     " << h.fmods << "\n"
              << "  fprocs    " << int{h.fprocs} << "\n"
              << "  flevel    " << int{h.flevel} << "\n"
              << "  fsampin   " << h.fsampin << "\n"
              << "  ffactor   " << h.ffactor << "\n"
              << "  fmethod   " << Quoted(h.fmethod) << "\n"
              << "  fzinc     " << h.fzinc << "\n"
              << "  fwplanes  " << h.fwplanes << "\n"
              << "  fwinc     " << h.fwinc << "\n"
              << "  fwtype    " << int{h.fwtype} << " (" << SpcXzwUnit(h.fwtype).name << ")\n";
}

// The offset and point count come from the caller, which works them out from the records or from
// the old layout, not from this header.
void PrintSubfile(std::size_t index, std::uint64_t offset, std::uint64_t points, const SpcSubfileHeader& s) {
    std::cout << "  " << index << ": at " << offset << ", " << points << " points, subflgs " << int{s.subflgs}
              << ", subexp " << int{s.subexp} << ", subindx " << s.subindx << ", subtime " << s.subtime
              << ", subnext " << s.subnext << ", subnois " << s.subnois << ", subnpts " << s.subnpts
              << ", subscan " << s.subscan << ", subwlevel " << s.subwlevel << "\n";
}

void PrintSubfiles(const InfoRecords& records) {
    // The count in the heading is the header's fnsub, while the rows are the records actually
    // read, so the two can differ.
    std::cout << "Sub-files (" << records.mainHeader.fnsub << "):\n";
    for (std::size_t index = 0; index < records.subfiles.size(); ++index) {
        const SubfileRecord& r = records.subfiles[index];
        PrintSubfile(index, r.offset, r.points, r.header);
        // The directory line appears only for sub-files that have a directory entry.
        if (r.directory) {
            std::cout << "     directory: ssfposn " << r.directory->ssfposn << ", ssfsize "
                      << r.directory->ssfsize << ", ssftime " << r.directory->ssftime << "\n";
        }
    }
}

// The log text for the terminal: lines end in LF, other control characters but tabs become '?'.
std::string PrintableText(std::string_view ansi) {
    // The text is cut at the first NUL (or kept whole when there is none) and converted before
    // filtering. Bytes of UTF-8 multibyte sequences are 0x80 or above, so they pass through
    // unchanged.
    const std::string utf8 = ToUtf8(FromAnsi(ansi.substr(0, ansi.find('\0'))));
    std::string text;
    text.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        // A CR directly before an LF is dropped, turning CRLF into LF; a lone CR becomes '?'.
        if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') {
            continue;
        }
        text += static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t' ? '?' : c;
    }
    // The closing line end of the log block is no line of the text.
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    // After the trailing line ends are removed, exactly one is added, so an empty log prints a
    // single empty line.
    return text + '\n';
}

void PrintLogBlock(const InfoRecords& records) {
    if (!records.log) {
        std::cout << "Log block: none\n";
        return;
    }
    const LogRecords& log = *records.log;
    std::cout << "Log block header (64 bytes at " << log.offset << "):\n"
              << "  logsizd   " << log.header.logsizd << "\n"
              << "  logsizm   " << log.header.logsizm
              << (log.header.logsizm == LogBlockMemorySize(log.header.logsizd)
                      ? ""
                      : " (not logsizd rounded up to 4096)")
              << "\n"
              << "  logtxto   " << log.header.logtxto << "\n"
              << "  logbins   " << log.header.logbins << "\n"
              << "  logdsks   " << log.header.logdsks << "\n";
    if (log.header.logbins != 0) {
        std::cout << "Binary log: " << log.header.logbins << " bytes";
        // The version word is shown only when the records hold one.
        if (log.binaryVersion) {
            std::cout << ", version word " << *log.binaryVersion;
        }
        std::cout << "\n";
    } else {
        std::cout << "Binary log: none\n";
    }
    std::cout << "Log text (" << log.text.size() << " bytes at " << log.textOffset << "):\n"
              << PrintableText(log.text);
}

void PrintOldMainHeader(const SpcOldMainHeader& h) {
    std::cout << "Main header of the old format (256 bytes at 0):\n"
              << "  oftflgs   " << Hex(h.oftflgs, 2) << " (" << FlagNames(h.oftflgs) << ")\n"
              << "  oversn    " << Hex(h.oversn, 2) << "\n"
              << "  oexp      " << h.oexp << (h.oexp == c_floatExponent ? " (IEEE float Y)" : " (integer Y)")
              << "\n"
              << "  onpts     " << h.onpts << "\n"
              << "  ofirst    " << h.ofirst << "\n"
              << "  olast     " << h.olast << "\n"
              << "  oxtype    " << int{h.oxtype} << " (" << SpcXzwUnit(h.oxtype).name << ")\n"
              << "  oytype    " << int{h.oytype} << " (" << SpcYUnit(h.oytype).name << ")\n"
              << "  oyear     " << Hex(h.oyear, 4) << " (year " << (h.oyear & 0xFFFU) << ", Z unit "
              << SpcXzwUnit(static_cast<std::uint8_t>(h.oyear >> 12U)).name << ")\n"
              << "  omonth    " << int{h.omonth} << "\n"
              << "  oday      " << int{h.oday} << "\n"
              << "  ohour     " << int{h.ohour} << "\n"
              << "  ominute   " << int{h.ominute} << "\n"
              << "  ores      " << Quoted(h.ores) << "\n"
              << "  opeakpt   " << h.opeakpt << "\n"
              << "  onscans   " << h.onscans << "\n"
              << "  ocmnt     " << Quoted(h.ocmnt) << "\n"
              << "  ocatxt    " << Quoted(h.ocatxt) << "\n";
}

// The old format counts no sub-files: those of a multi-file follow one another to the end of the file.
void PrintOldSubfiles(const SpcFileReader& file, const SpcOldMainHeader& h) {
    // A NaN fails both comparisons and is refused, as are negative values, counts larger than the
    // file's size in bytes, and fractions such as 1.5.
    const double points = h.onpts;
    if (!(points >= 0.0 && points <= static_cast<double>(file.Size())) || std::floor(points) != points) {
        std::cout << "Sub-files: none that the number of points can place\n";
        return;
    }
    const auto n = static_cast<std::uint64_t>(points);
    // Each point takes 2 bytes when TSPREC is set and 4 otherwise. For example, 100 points without
    // TSPREC give a step of the sub-file header size plus 400 bytes.
    const std::uint64_t size = SpcSubfileHeader::c_size + ((h.oftflgs & TSPREC) != 0 ? 2 : 4) * n;
    const bool multi = (h.oftflgs & TMULTI) != 0;
    std::cout << "Sub-files:\n";
    std::uint32_t index = 0;
    // Steps through sub-files while each one fits wholly inside the file; without TMULTI only the
    // first is shown.
    for (std::uint64_t offset = SpcOldMainHeader::c_firstSubfileOffset;
         offset + size <= file.Size() && (multi || index == 0); offset += size, ++index) {
        PrintSubfile(index, offset, n, file.ReadRecord<SpcSubfileHeader>(offset, L"a sub-file header"));
    }
}

// The old format has its own records, shown as a table only.
bool RunOld(const std::string& fileName, bool json) {
    const SpcFileReader file(FromUtf8(fileName));
    // Returns false for any other version, so that Show reads the file as the new format.
    if (file.ReadRecordOrZeros<SpcMainHeader>(0).fversn != c_oldFormatVersion) {
        return false;
    }
    if (json) {
        // Thrown as a CTavrinException, which ShowFile turns into a UserError naming the file.
        CTavrinException(L"%1 is an SPC file of the old format; --json shows files of the new format.")
            .WithArgs(FromUtf8(fileName))
            .Throw();
    }
    std::cout << "File: " << fileName << " (" << file.Size() << " bytes)\n";
    const auto oldHeader = file.ReadRecord<SpcOldMainHeader>(0, L"the main header");
    PrintOldMainHeader(oldHeader);
    PrintOldSubfiles(file, oldHeader);
    std::cout << "Log block: none in the old format\n";
    return true;
}

void Show(const std::string& fileName, bool json, std::ostream& jsonOut) {
    if (RunOld(fileName, json)) {
        return;
    }
    const InfoRecords records = ReadInfoRecords(fileName);
    if (records.log && records.log->missing != 0) {
        // The warning goes to standard error, so it never mixes with JSON written to standard
        // output.
        std::fprintf(
            stderr,
            "spctool: warning: the log text runs %llu bytes past the end of the file; shown up to the end\n",
            static_cast<unsigned long long>(records.log->missing));
    }
    if (json) {
        // Written to jsonOut rather than std::cout, so that Run can collect one object per file
        // into an array.
        jsonOut << InfoRecordsJson(records).dump(2) << "\n";
        return;
    }
    std::cout << "File: " << fileName << " (" << records.size << " bytes)\n";
    PrintMainHeader(records.mainHeader);
    PrintSubfiles(records);
    PrintLogBlock(records);
}

struct InfoOptions {
    bool json = false;
    bool strict = false;
    std::vector<std::string> files;
};

// The records of one file, the JSON to jsonOut; failures in the user's words, naming the file.
void ShowFile(const std::string& fileName, const InfoOptions& options, std::ostream& jsonOut) {
    // The kinds are refused in this order; another SPC variant passes unless --strict is given.
    RequireReadable(fileName);
    try {
        const SpcFileKind kind = SpcFileKindOf(fileName);
        if (kind.kind == SpcKind::NotSpc) {
            throw UserError(fileName + ": is not an SPC file");
        }
        if (kind.kind == SpcKind::CutShort) {
            throw UserError(fileName + ": is an SPC file " + kind.what);
        }
        if (kind.kind == SpcKind::BigEndian) {
            throw UserError(fileName + ": is an SPC file " + kind.what + ", which spctool does not read");
        }
        if (options.strict && kind.kind == SpcKind::Other) {
            throw UserError(fileName + ": is an SPC file " + kind.what +
                            ", which the module's loader does not read; without --strict info shows it");
        }
        Show(fileName, options.json, jsonOut);
    } catch (const CTavrinException& error) {
        // RefuseWithSystemCause gets the first chance to report the failure; otherwise the error
        // is rethrown in plain words, keeping the full error as detail.
        RefuseWithSystemCause(fileName, error);
        throw UserError(PlainMessage(error), FullError(error));
    }
}

// Each file in turn, headed by its name when there are several; one that fails is reported and the next
// one shown. The JSON of several files is one array of their objects (each names its file), so that the
// output stays one JSON document.
int Run(const InfoOptions& options) {
    const bool several = options.files.size() > 1;
    const bool array = options.json && several;
    // Holds what ReportError returned for the latest failure; a later success does not reset it.
    int code = 0;
    if (array) {
        std::cout << "[";
    }
    // std::exchange returns the old separator and stores ",\n", so two files print
    // "[\n{...},\n{...}\n]\n".
    const char* separator = "\n";
    for (const std::string& file : options.files) {
        if (several && !options.json) {
            std::cout << "==> " << file << " <==\n";
        }
        try {
            std::ostringstream json;
            // In array mode, a file that fails leaves its partial JSON in the local stream, which
            // is discarded, so the array stays valid.
            ShowFile(file, options, array ? json : std::cout);
            if (array) {
                std::string text = std::move(json).str();
                text.pop_back(); // the object's line end, for the separator
                std::cout << std::exchange(separator, ",\n") << text;
            }
        } catch (const std::exception& error) {
            // Flushing standard output first keeps the error after the text already printed for
            // earlier files.
            std::cout.flush();
            code = ReportError(error);
        }
    }
    if (array) {
        std::cout << "\n]\n";
    }
    return code;
}

} // namespace

void AddInfoCommand(CLI::App& app) {
    auto options = std::make_shared<InfoOptions>();
    auto* command = app.add_subcommand(
        "info", "Show the records of SPC files of every variant: headers, flags, sub-files, log");
    command->add_flag("--json", options->json,
                      "The same records as a JSON object, for scripts; an array of them for several files");
    command->add_flag("--strict", options->strict,
                      "Refuse files that the module's LoadAll does not read (other SPC variants)");
    command->add_option("FILE", options->files, "SPC files; several are each headed by their name")
        ->required();
    command->callback([options] {
        if (const int code = Run(*options); code != 0) {
            // CLI11 turns the RuntimeError into the process's exit code.
            throw CLI::RuntimeError(code);
        }
    });
}

} // namespace Spctool
