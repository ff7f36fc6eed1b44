// The records of an SPC file of the new format as `spctool info` shows them: main header, sub-files by
// the layout of the header's flags, log block, binary log and log text.
#pragma once

#include "records/spcrecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Spctool {

struct SubfileRecord {
    std::uint64_t offset = 0;
    std::uint64_t points = 0;
    Tavrin::Kyt::QuilletSpc::SpcSubfileHeader header;
    // Files of X-Y pairs list their sub-files in a directory.
    std::optional<Tavrin::Kyt::QuilletSpc::SpcSubfileDirectoryEntry> directory;
};

struct LogRecords {
    std::uint64_t offset = 0;
    Tavrin::Kyt::QuilletSpc::SpcLogBlockHeader header;
    // The first word of the binary log, when it has one.
    std::optional<std::int32_t> binaryVersion;
    std::uint64_t textOffset = 0;
    // The log text as stored, 8-bit, up to the end of the block or of the file.
    std::string text;
    // How far the declared text runs past the end of the file.
    std::uint64_t missing = 0;
};

struct InfoRecords {
    std::string fileName;
    std::uint64_t size = 0;
    Tavrin::Kyt::QuilletSpc::SpcMainHeader mainHeader;
    std::vector<SubfileRecord> subfiles;
    std::optional<LogRecords> log;
};

// "TSPREC | TMULTI" ..., or "none".
std::string FlagNames(std::uint8_t flags);
// The plug-in's unit of an axis code, or "no unit of this plug-in".
std::string XTypeName(std::uint8_t code);
std::string YTypeName(std::uint8_t code);
// The packed date as "2024-03-05 14:07".
std::string DateText(std::uint32_t packed);
// 8-bit header text up to its first NUL, as UTF-8.
std::string HeaderText(std::string_view field);

// Reads the records; a file of another version, or a record beyond the end of the file, raises
// CTavrinException.
InfoRecords ReadInfoRecords(const std::string& fileName);

} // namespace Spctool
