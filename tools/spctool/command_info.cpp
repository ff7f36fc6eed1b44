// spctool info: the records of any SPC file in the new format: headers, flags, sub-files, log block.
#include "commands.h"
#include "spectrumtext.h"

#include "conversion/codemaps.h"
#include "diagnostics/tavrinexception.h"
#include "platform/codepage.h"
#include "platform/unicode.h"
#include "records/littleendian.h"
#include "records/spcdate.h"
#include "records/spcrecords.h"
#include "spcfilereader.h"
#include "stringhelper.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

namespace Spctool {

namespace {

using namespace Tavrin::Kyt::QuilletSpc;
using Tavrin::CTavrinException;
using Tavrin::Platform::FromAnsi;
using Tavrin::Platform::FromUtf8;
using Tavrin::Platform::ToUtf8;

// 8-bit text up to its first NUL, quoted and escaped for the terminal.
template <std::size_t N> std::string Quoted(const std::array<char, N>& field) {
    const std::string_view text(field.data(), field.size());
    return nlohmann::json(ToUtf8(FromAnsi(text.substr(0, text.find('\0'))))).dump();
}

std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%0*X", digits, value);
    return text;
}

std::string FlagNames(std::uint8_t flags) {
    static constexpr std::pair<std::uint8_t, const char*> c_names[] = {
        {TSPREC, "TSPREC"}, {TCGRAM, "TCGRAM"}, {TMULTI, "TMULTI"}, {TRANDM, "TRANDM"},
        {TORDRD, "TORDRD"}, {TALABS, "TALABS"}, {TXYXYS, "TXYXYS"}, {TXVALS, "TXVALS"}};
    std::string names;
    for (const auto& [bit, name] : c_names) {
        if ((flags & bit) != 0) {
            names += (names.empty() ? "" : " | ") + std::string(name);
        }
    }
    return names.empty() ? "none" : names;
}

// The unit that the plug-in's code maps give an axis code, or that it has none.
template <typename Map> std::string UnitOf(Map map, std::uint8_t code) {
    try {
        return ToUtf8(map(code));
    } catch (const CTavrinException&) {
        return "no unit of this plug-in";
    }
}

void PrintMainHeader(const SpcMainHeader& h) {
    const SpcDate date = UnpackSpcDate(h.fdate);
    char dateText[32];
    std::snprintf(dateText, sizeof(dateText), "%d-%02d-%02d %02d:%02d", date.year, date.month, date.day,
                  date.hour, date.minute);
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
              << "  fxtype    " << int{h.fxtype} << " ("
              << UnitOf([](std::uint8_t c) { return ToString(XTypeToXUnit(c)); }, h.fxtype) << ")\n"
              << "  fytype    " << int{h.fytype} << " ("
              << UnitOf([](std::uint8_t c) { return YUnitName(YTypeToYUnit(c)); }, h.fytype) << ")\n"
              << "  fztype    " << int{h.fztype} << (h.fztype == XSECS ? " (seconds)" : "") << "\n"
              << "  fpost     " << int{h.fpost} << "\n"
              << "  fdate     " << Hex(h.fdate, 8) << " (" << dateText << ")\n"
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

void PrintSubfile(std::uint32_t index, std::uint64_t offset, std::uint64_t points,
                  const SpcSubfileHeader& s) {
    std::cout << "  " << index << ": at " << offset << ", " << points << " points, subflgs " << int{s.subflgs}
              << ", subexp " << int{s.subexp} << ", subindx " << s.subindx << ", subtime " << s.subtime
              << ", subnext " << s.subnext << ", subnois " << s.subnois << ", subnpts " << s.subnpts
              << ", subscan " << s.subscan << ", subwlevel " << s.subwlevel << "\n";
}

// Walks the sub-files by the layout of the header's flags; a record beyond the end of the file is refused.
void PrintSubfiles(const SpcFileReader& file, const SpcMainHeader& h) {
    const std::uint64_t ySize = (h.ftflgs & TSPREC) != 0 ? 2 : 4;
    std::cout << "Sub-files (" << h.fnsub << "):\n";
    if ((h.ftflgs & TXYXYS) != 0 && h.fnpts != 0) {
        const auto directory = file.ReadBytes(
            h.fnpts, std::uint64_t{h.fnsub} * SpcSubfileDirectoryEntry::c_size, L"the sub-file directory");
        for (std::uint32_t i = 0; i < h.fnsub; ++i) {
            const auto entry = DecodeRecord<SpcSubfileDirectoryEntry>(
                std::span(directory)
                    .subspan(std::size_t{i} * SpcSubfileDirectoryEntry::c_size)
                    .first<SpcSubfileDirectoryEntry::c_size>());
            const auto header = file.ReadRecord<SpcSubfileHeader>(entry.ssfposn, L"a sub-file header");
            PrintSubfile(i, entry.ssfposn, header.subnpts, header);
            std::cout << "     directory: ssfposn " << entry.ssfposn << ", ssfsize " << entry.ssfsize
                      << ", ssftime " << entry.ssftime << "\n";
        }
        return;
    }
    std::uint64_t offset =
        SpcMainHeader::c_size +
        ((h.ftflgs & TXVALS) != 0 && (h.ftflgs & TXYXYS) == 0 ? 4 * std::uint64_t{h.fnpts} : 0);
    for (std::uint32_t i = 0; i < h.fnsub; ++i) {
        const auto header = file.ReadRecord<SpcSubfileHeader>(offset, L"a sub-file header");
        const std::uint64_t points = (h.ftflgs & TXYXYS) != 0 ? header.subnpts : h.fnpts;
        PrintSubfile(i, offset, points, header);
        offset += SpcSubfileHeader::c_size + points * ((h.ftflgs & TXYXYS) != 0 ? 4 + ySize : ySize);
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

void PrintLogBlock(const SpcFileReader& file, const SpcMainHeader& h) {
    if (h.flogoff == 0) {
        std::cout << "Log block: none\n";
        return;
    }
    const auto log = file.ReadRecord<SpcLogBlockHeader>(h.flogoff, L"the log block header");
    std::cout << "Log block header (64 bytes at " << h.flogoff << "):\n"
              << "  logsizd   " << log.logsizd << "\n"
              << "  logsizm   " << log.logsizm
              << (log.logsizm == LogBlockMemorySize(log.logsizd) ? "" : " (not logsizd rounded up to 4096)")
              << "\n"
              << "  logtxto   " << log.logtxto << "\n"
              << "  logbins   " << log.logbins << "\n"
              << "  logdsks   " << log.logdsks << "\n";
    if (log.logbins != 0) {
        const auto binary = file.ReadBytes(std::uint64_t{h.flogoff} + SpcLogBlockHeader::c_size, log.logbins,
                                           L"the binary log");
        std::cout << "Binary log: " << log.logbins << " bytes";
        if (binary.size() >= 4) {
            std::cout << ", version word " << LoadLittleEndian<std::int32_t>(binary, 0);
        }
        std::cout << "\n";
    } else {
        std::cout << "Binary log: none\n";
    }
    if (log.logtxto > log.logsizd) {
        CTavrinException(L"The log text offset %1 lies beyond the log block of %2 bytes.")
            .WithArgs(std::to_wstring(log.logtxto), std::to_wstring(log.logsizd))
            .Throw();
    }
    // Other programs write log blocks that declare more than the file holds: the text is shown up to the
    // end of the file.
    const std::uint64_t textOffset = std::uint64_t{h.flogoff} + log.logtxto;
    const std::uint64_t declared = log.logsizd - log.logtxto;
    const auto text = file.ReadBytesUpToEnd(textOffset, declared);
    if (text.size() < declared) {
        std::fprintf(
            stderr,
            "spctool: warning: the log text runs %llu bytes past the end of the file; shown up to the end\n",
            static_cast<unsigned long long>(declared - text.size()));
    }
    std::cout << "Log text (" << text.size() << " bytes at " << textOffset << "):\n"
              << PrintableText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

void Run(const std::string& fileName) {
    const SpcFileReader file(FromUtf8(fileName));
    const auto mainHeader = file.ReadRecord<SpcMainHeader>(0, L"the main header");
    if (mainHeader.fversn != c_newFormatVersion) {
        CTavrinException(
            L"%1 is not an SPC file of the new format, little-endian (version byte %2, not 0x4B).")
            .WithArgs(FromUtf8(fileName), FromUtf8(Hex(mainHeader.fversn, 2)))
            .Throw();
    }
    std::cout << "File: " << fileName << " (" << file.Size() << " bytes)\n";
    PrintMainHeader(mainHeader);
    PrintSubfiles(file, mainHeader);
    PrintLogBlock(file, mainHeader);
}

} // namespace

void AddInfoCommand(CLI::App& app) {
    auto fileName = std::make_shared<std::string>();
    auto* command =
        app.add_subcommand("info", "Show the records of an SPC file: headers, flags, sub-files, log");
    command->add_option("FILE", *fileName, "SPC file")->required();
    command->callback([fileName] { Run(*fileName); });
}

} // namespace Spctool
