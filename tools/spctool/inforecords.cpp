/*
 * Reads the records of an SPC file for `spctool info` without decoding its values: the main header
 * at offset 0, then the sub-file headers, found through a directory or one after another, then the
 * log block when flogoff is not zero. SpcLayout, built from the main header and its Y width, tells
 * where sub-files lie and how large they are, so the main header must be read before anything
 * else. The remaining functions turn flags, axis codes, packed dates and 8-bit texts into strings
 * for display and for the JSON.
 */
#include "inforecords.h"

#include "spectrumtext.h"

#include "conversion/anyspcunits.h"
#include "conversion/codemaps.h"
#include "diagnostics/tavrinexception.h"
#include "platform/codepage.h"
#include "platform/unicode.h"
#include "records/littleendian.h"
#include "records/spcdate.h"
#include "records/spclayout.h"
#include "spcfilereader.h"
#include "stringhelper.h"

#include <cstdio>
#include <span>
#include <utility>

namespace Spctool {

namespace {

using namespace Tavrin::Kyt::QuilletSpc;
using Tavrin::CTavrinException;
using Tavrin::Platform::FromAnsi;
using Tavrin::Platform::FromUtf8;
using Tavrin::Platform::ToUtf8;

std::vector<SubfileRecord> ReadSubfiles(const SpcFileReader& file, const SpcMainHeader& h) {
    std::vector<SubfileRecord> subfiles;
    const SpcLayout layout(h, YWidthOf(h));
    // With a directory, each header is read at its entry's ssfposn in directory order, and no
    // offsets are added up.
    if (const auto directoryOffset = layout.DirectoryOffset()) {
        // fnsub is widened to 64 bits before the multiplication, so that the byte count of the
        // directory cannot overflow 32 bits.
        for (const SpcSubfileDirectoryEntry& entry : DecodeDirectory(
                 file.ReadBytes(*directoryOffset, std::uint64_t{h.fnsub} * SpcSubfileDirectoryEntry::c_size,
                                L"the sub-file directory"))) {
            const auto header = file.ReadRecord<SpcSubfileHeader>(entry.ssfposn, L"a sub-file header");
            subfiles.push_back({entry.ssfposn, layout.PointsOf(header), header, entry});
        }
        return subfiles;
    }
    // Without a directory each sub-file starts where the one before ends, so an offset depends on
    // the points of every earlier header.
    std::uint64_t offset = layout.FirstSubfileOffset();
    for (std::uint32_t i = 0; i < h.fnsub; ++i) {
        const auto header = file.ReadRecord<SpcSubfileHeader>(offset, L"a sub-file header");
        const std::uint64_t points = layout.PointsOf(header);
        subfiles.push_back({offset, points, header, std::nullopt});
        offset += layout.SubfileSize(points);
    }
    return subfiles;
}

LogRecords ReadLog(const SpcFileReader& file, const SpcMainHeader& h) {
    LogRecords log;
    log.offset = h.flogoff;
    log.header = file.ReadRecord<SpcLogBlockHeader>(h.flogoff, L"the log block header");
    // The binary log follows the log block header directly.
    if (log.header.logbins != 0) {
        const auto binary = file.ReadBytes(std::uint64_t{h.flogoff} + SpcLogBlockHeader::c_size,
                                           log.header.logbins, L"the binary log");
        // A binary log of fewer than four bytes leaves binaryVersion empty.
        if (binary.size() >= 4) {
            log.binaryVersion = LoadLittleEndian<std::int32_t>(binary, 0);
        }
    }
    const auto range = LogTextRange(h.flogoff, log.header);
    // LogTextRange gives nothing when logtxto lies past the declared block size, which is then
    // raised with both numbers.
    if (!range) {
        CTavrinException(L"The log text offset %1 lies beyond the log block of %2 bytes.")
            .WithArgs(std::to_wstring(log.header.logtxto), std::to_wstring(log.header.logsizd))
            .Throw();
    }
    // Other programs write log blocks that declare more than the file holds: the text is read up to the
    // end of the file.
    log.textOffset = range->offset;
    const auto text = file.ReadBytesUpToEnd(range->offset, range->length);
    log.text.assign(reinterpret_cast<const char*>(text.data()), text.size());
    // missing is the part of the declared text the file lacks: a declared length of 100 with 60
    // bytes read gives 40, and a complete file gives 0.
    log.missing = range->length - text.size();
    return log;
}

// The unit that the plug-in's code maps give an axis code, or the code's name and that it has none.
template <typename Map> std::string UnitOf(Map map, std::uint8_t code, const SpcAxisUnit& named) {
    // The code maps throw for codes they do not know, and then the code's own name is shown with
    // the note.
    try {
        return ToUtf8(map(code));
    } catch (const CTavrinException&) {
        return named.name + "; no unit of this plug-in";
    }
}

} // namespace

std::string FlagNames(std::uint8_t flags) {
    // The order of this table is the order of the output: flags holding TSPREC and TMULTI give
    // "TSPREC | TMULTI".
    static constexpr std::pair<std::uint8_t, const char*> c_names[] = {
        {TSPREC, "TSPREC"}, {TCGRAM, "TCGRAM"}, {TMULTI, "TMULTI"}, {TRANDM, "TRANDM"},
        {TORDRD, "TORDRD"}, {TALABS, "TALABS"}, {TXYXYS, "TXYXYS"}, {TXVALS, "TXVALS"}};
    std::string names;
    for (const auto& [bit, name] : c_names) {
        if ((flags & bit) != 0) {
            // The separator goes only between names, never before the first.
            names += (names.empty() ? "" : " | ") + std::string(name);
        }
    }
    return names.empty() ? "none" : names;
}

std::string XTypeName(std::uint8_t code) {
    return UnitOf([](std::uint8_t c) { return ToString(XTypeToXUnit(c)); }, code, SpcXzwUnit(code));
}

std::string YTypeName(std::uint8_t code) {
    return UnitOf([](std::uint8_t c) { return YUnitName(YTypeToYUnit(c)); }, code, SpcYUnit(code));
}

std::string DateText(std::uint32_t packed) {
    const SpcDate date = UnpackSpcDate(packed);
    char text[32];
    std::snprintf(text, sizeof(text), "%d-%02d-%02d %02d:%02d", date.year, date.month, date.day, date.hour,
                  date.minute);
    return text;
}

std::string HeaderText(std::string_view field) {
    // A field without NUL is taken whole.
    return ToUtf8(FromAnsi(field.substr(0, field.find('\0'))));
}

InfoRecords ReadInfoRecords(const std::string& fileName) {
    // The reader takes a wide name, so the UTF-8 name is turned back.
    const SpcFileReader file(FromUtf8(fileName));
    InfoRecords records;
    records.fileName = fileName;
    records.size = file.Size();
    records.mainHeader = file.ReadRecord<SpcMainHeader>(0, L"the main header");
    // Only c_newFormatVersion is accepted; any other version byte is raised with the byte shown in
    // hexadecimal.
    if (records.mainHeader.fversn != c_newFormatVersion) {
        char version[8];
        std::snprintf(version, sizeof(version), "0x%02X", records.mainHeader.fversn);
        CTavrinException(L"%1 is not an SPC file of the new or the old format, little-endian (version byte "
                         L"%2, not 0x4B or "
                         L"0x4D).")
            .WithArgs(FromUtf8(fileName), FromUtf8(version))
            .Throw();
    }
    records.subfiles = ReadSubfiles(file, records.mainHeader);
    // A zero flogoff means the file has no log block, and records.log stays empty.
    if (records.mainHeader.flogoff != 0) {
        records.log = ReadLog(file, records.mainHeader);
    }
    return records;
}

} // namespace Spctool
