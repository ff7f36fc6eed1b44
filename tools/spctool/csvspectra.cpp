/*
 * Reads spectra from CSV text. Blank lines split the input into blocks, and each block may open
 * with a header line of titles. A block's delimiter comes from its first data line, and every
 * later data line must have the same number of fields, each a finite number. When a blank line or
 * the end of input closes a block, column 0 becomes the shared X and each further column a
 * spectrum, built through JSON and SpectrumFromJson. Units come from the options, else the column
 * titles, else the defaults. A bad line throws InputError with its 1-based number.
 */
#include "csvspectra.h"

#include "inputerror.h"
#include "spectrumtext.h"
#include "unitnames.h"

#include "diagnostics/tavrinexception.h"
#include "platform/unicode.h"
#include "stringhelper.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <istream>
#include <string>
#include <string_view>

namespace Spctool {

namespace {

using namespace Tavrin::Kyt::Common;

// number is the 1-based line number in the input.
[[noreturn]] void RaiseBadLine(std::size_t number, const std::string& reason) {
    throw InputError(reason, number);
}

// A piece of an input line as a message shows it: control bytes as '?', and cut short, so that a binary
// file given as CSV does not fill the terminal.
std::string Shown(std::string_view text) {
    // A 100-byte piece shows as its first 60 bytes followed by "...".
    constexpr std::size_t c_longest = 60;
    std::string shown(text.substr(0, c_longest));
    for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        c = byte < 0x20 || byte == 0x7f ? '?' : c;
    }
    return text.size() > c_longest ? shown + "..." : shown;
}

// Blanks between fields; else the first of tab, semicolon and comma that the line holds.
constexpr char c_blanks = ' ';

// Tab comes first, then semicolon, then comma, so "1,5;2,5" takes ';' and its decimal commas
// survive. "1.0 2.0" falls back to blanks.
char DelimiterOf(std::string_view line) {
    for (const char delimiter : {'\t', ';', ','}) {
        if (line.find(delimiter) != std::string_view::npos) {
            return delimiter;
        }
    }
    return c_blanks;
}

// CR is stripped too, so lines of CRLF files end cleanly. An all-blank line gives an empty view.
std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The fields of a line; a quoted field may hold the delimiter and doubled quotes.
std::vector<std::string> Fields(std::string_view line, char delimiter) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    const auto atDelimiter = [&] {
        return delimiter == c_blanks ? line[i] == ' ' || line[i] == '\t' : line[i] == delimiter;
    };
    while (true) {
        if (delimiter == c_blanks) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
                ++i;
            }
            if (i >= line.size()) {
                return fields;
            }
        }
        std::string field;
        // Spaces or tabs before a field are skipped unless they are the delimiter, as a tab is in
        // tab-separated lines.
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t') && !atDelimiter()) {
            ++i;
        }
        // Doubled quotes become one, so "a""b" gives a"b. Text after the closing quote, up to the
        // delimiter, is added to the field. An unclosed quote runs to the end of the line.
        if (i < line.size() && line[i] == '"') {
            for (++i; i < line.size(); ++i) {
                if (line[i] == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else if (line[i] == '"') {
                    ++i;
                    break;
                } else {
                    field += line[i];
                }
            }
        }
        while (i < line.size() && !atDelimiter()) {
            field += line[i++];
        }
        // Trimming also strips blanks just inside the quotes: " a " quoted becomes a.
        fields.emplace_back(Trimmed(field));
        if (i >= line.size()) {
            return fields;
        }
        // Steps over the delimiter. A delimiter at the very end leads to one more, empty, field.
        ++i;
    }
}

// A number of the field; with semicolons, tabs or blanks between fields a decimal comma is taken too.
std::optional<double> NumberOf(std::string field, char delimiter) {
    // With ';' as the delimiter, "1,5" becomes 1.5. A field that already holds a '.', such as
    // "1.000,5", is left as it is and then fails to parse.
    if (delimiter != ',' && field.find('.') == std::string::npos) {
        std::replace(field.begin(), field.end(), ',', '.');
    }
    double value = 0.0;
    // from_chars takes no leading '+' or blanks. It does accept "inf" and "nan", which
    // SpectraFromCsv refuses later as non-finite.
    const auto result = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || result.ec != std::errc() || result.ptr != field.data() + field.size()) {
        return std::nullopt;
    }
    return value;
}

// Decides whether a block's first line is data or a header: one non-number field makes the line a
// header.
bool AllNumbers(const std::vector<std::string>& fields, char delimiter) {
    return std::all_of(fields.begin(), fields.end(), [delimiter](const std::string& field) {
        return NumberOf(field, delimiter).has_value();
    });
}

// titles come from the header and may be empty. columns[0] holds X, and each further column holds
// a Y.
struct Block {
    std::vector<std::string> titles;
    std::vector<std::vector<double>> columns;
};

std::vector<Spectrum> SpectraOf(const Block& block, const CsvUnits& units) {
    // A block with a header but no data still gives one spectrum per title after the first, each
    // with empty x and y: "x,y1,y2" alone gives two.
    const std::size_t count = block.columns.empty() ? block.titles.size() : block.columns.size();
    const auto title = [&block](std::size_t column) {
        return column < block.titles.size() ? std::string_view(block.titles[column]) : std::string_view();
    };
    // The X unit is chosen once per block and is shared by all its spectra.
    const XUnit xUnit = units.x.value_or(XUnitOfTitle(title(0)).value_or(units.xDefault));
    std::vector<Spectrum> spectra;
    for (std::size_t column = 1; column < count; ++column) {
        const YUnit yUnit = units.y.value_or(YUnitOfTitle(title(column)).value_or(units.yDefault));
        nlohmann::json json{{"xUnit", Tavrin::Platform::ToUtf8(ToString(xUnit))},
                            {"yUnit", Tavrin::Platform::ToUtf8(YUnitName(yUnit))}};
        // The X column is put into the JSON of every spectrum of the block.
        json["x"] = block.columns.empty() ? std::vector<double>() : block.columns[0];
        json["y"] = block.columns.empty() ? std::vector<double>() : block.columns[column];
        spectra.push_back(SpectrumFromJson(json));
    }
    return spectra;
}

} // namespace

std::vector<Spectrum> SpectraFromCsv(std::istream& in, const CsvUnits& units) {
    std::vector<Spectrum> spectra;
    Block block;
    char delimiter = 0;
    bool blockStarted = false;
    // Resetting the block lets each block have its own header, delimiter and column count. Several
    // blank lines in a row make no empty blocks, since blockStarted is false by then.
    const auto endBlock = [&] {
        if (blockStarted) {
            const auto made = SpectraOf(block, units);
            spectra.insert(spectra.end(), made.begin(), made.end());
        }
        block = {};
        delimiter = 0;
        blockStarted = false;
    };
    std::string line;
    // number counts every line, blank and header lines included, so messages match the line in the
    // file.
    for (std::size_t number = 1; std::getline(in, line); ++number) {
        // A UTF-8 byte order mark, as spreadsheets write it, is no part of the first line.
        if (number == 1 && line.starts_with("\xEF\xBB\xBF")) {
            line.erase(0, 3);
        }
        if (Trimmed(line).empty()) {
            endBlock();
            continue;
        }
        const bool first = !blockStarted;
        blockStarted = true;
        // Only a block's first non-blank line can be a header; a later line that is not numeric is
        // an error below. The header's delimiter is found on its own line, and the data's on the
        // first data line.
        if (first) {
            const char own = DelimiterOf(line);
            const auto fields = Fields(line, own);
            // A header names the columns; a line of numbers is data.
            if (!AllNumbers(fields, own)) {
                block.titles = fields;
                continue;
            }
        }
        // The delimiter is fixed by the first data line. A later line of a tab block that holds
        // only commas is then one field and fails the count check.
        if (delimiter == 0) {
            delimiter = DelimiterOf(line);
        }
        const auto fields = Fields(line, delimiter);
        // The first data line sets the column count, which must be at least 2.
        if (block.columns.empty()) {
            if (fields.size() < 2) {
                RaiseBadLine(number, "holds no x and y: " + Shown(line));
            }
            block.columns.resize(fields.size());
        }
        if (fields.size() != block.columns.size()) {
            RaiseBadLine(number, "holds " + std::to_string(fields.size()) + " fields, not " +
                                     std::to_string(block.columns.size()) +
                                     " as the lines before: " + Shown(line));
        }
        for (std::size_t column = 0; column < fields.size(); ++column) {
            const auto value = NumberOf(fields[column], delimiter);
            if (!value) {
                RaiseBadLine(number, "holds \"" + Shown(fields[column]) + "\", no number: " + Shown(line));
            }
            // NaN and infinities parse above, but are refused here.
            if (!std::isfinite(*value)) {
                RaiseBadLine(
                    number, "holds \"" + Shown(fields[column]) +
                                "\", which is no finite number; spctool takes none from CSV: " + Shown(line));
            }
            block.columns[column].push_back(*value);
        }
    }
    // Closes the last block when the input does not end with a blank line.
    endBlock();
    return spectra;
}

} // namespace Spctool
