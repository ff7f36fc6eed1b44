// spctool info: the records of any SPC file in the new format: headers, flags, sub-files, log block.
#include "commands.h"
#include "infojson.h"
#include "inforecords.h"

#include "platform/codepage.h"
#include "platform/unicode.h"
#include "records/spcrecords.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

namespace Spctool {

namespace {

using namespace Tavrin::Kyt::QuilletSpc;
using Tavrin::Platform::FromAnsi;
using Tavrin::Platform::ToUtf8;

// 8-bit text up to its first NUL, quoted and escaped for the terminal.
template <std::size_t N> std::string Quoted(const std::array<char, N>& field) {
    return nlohmann::json(HeaderText(std::string_view(field.data(), field.size()))).dump();
}

std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%0*X", digits, value);
    return text;
}

void PrintMainHeader(const SpcMainHeader& h) {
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
              << "  fztype    " << int{h.fztype} << (h.fztype == XSECS ? " (seconds)" : "") << "\n"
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
              << "  fwtype    " << int{h.fwtype}
              << (h.fwtype == c_wTypeDegreesCelsius ? " (degrees Celsius)" : "") << "\n";
}

void PrintSubfiles(const InfoRecords& records) {
    std::cout << "Sub-files (" << records.mainHeader.fnsub << "):\n";
    for (std::size_t index = 0; index < records.subfiles.size(); ++index) {
        const SubfileRecord& r = records.subfiles[index];
        const SpcSubfileHeader& s = r.header;
        std::cout << "  " << index << ": at " << r.offset << ", " << r.points << " points, subflgs "
                  << int{s.subflgs} << ", subexp " << int{s.subexp} << ", subindx " << s.subindx
                  << ", subtime " << s.subtime << ", subnext " << s.subnext << ", subnois " << s.subnois
                  << ", subnpts " << s.subnpts << ", subscan " << s.subscan << ", subwlevel " << s.subwlevel
                  << "\n";
        if (r.directory) {
            std::cout << "     directory: ssfposn " << r.directory->ssfposn << ", ssfsize "
                      << r.directory->ssfsize << ", ssftime " << r.directory->ssftime << "\n";
        }
    }
}

// The log text for the terminal: lines end in LF, other control characters but tabs become '?'.
std::string PrintableText(std::string_view ansi) {
    const std::string utf8 = ToUtf8(FromAnsi(ansi.substr(0, ansi.find('\0'))));
    std::string text;
    text.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') {
            continue;
        }
        text += static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t' ? '?' : c;
    }
    // The closing line end of the log block is no line of the text.
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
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

void Run(const std::string& fileName, bool json) {
    const InfoRecords records = ReadInfoRecords(fileName);
    if (records.log && records.log->missing != 0) {
        std::fprintf(
            stderr,
            "spctool: warning: the log text runs %llu bytes past the end of the file; shown up to the end\n",
            static_cast<unsigned long long>(records.log->missing));
    }
    if (json) {
        std::cout << InfoRecordsJson(records).dump(2) << "\n";
        return;
    }
    std::cout << "File: " << fileName << " (" << records.size << " bytes)\n";
    PrintMainHeader(records.mainHeader);
    PrintSubfiles(records);
    PrintLogBlock(records);
}

} // namespace

void AddInfoCommand(CLI::App& app) {
    auto fileName = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    auto* command =
        app.add_subcommand("info", "Show the records of an SPC file: headers, flags, sub-files, log");
    command->add_flag("--json", *json, "The same records as one JSON object, for scripts");
    command->add_option("FILE", *fileName, "SPC file")->required();
    command->callback([fileName, json] { Run(*fileName, *json); });
}

} // namespace Spctool
