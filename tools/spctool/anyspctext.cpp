/*
 * Turns an SPC file read by the any-variant reader into three text forms: a JSON array with one
 * object per sub-file, CSV, and one summary line per sub-file followed by a total.
 * AnySpcSubfileToJson builds each object, and WriteAnySpcJson formats it through
 * FormatSpectrumJson and joins the results into the array. Every double goes through Number, so
 * that it parses back to the same value, and non-finite values become null. The memo and log text
 * pass from the ANSI code page to UTF-8. Sub-files hold their X values through a pointer, which
 * ShareX compares before comparing the values themselves.
 */
#include "anyspctext.h"

#include "spectrumtext.h"

#include "platform/codepage.h"
#include "platform/unicode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

namespace Spctool {

namespace {

using Tavrin::Kyt::QuilletSpc::AnySpcFile;
using Tavrin::Kyt::QuilletSpc::AnySpcSubfile;

// Converts in two steps, from the ANSI code page into the platform's string and from that into
// UTF-8, so that bytes above 0x7F reach JSON as valid UTF-8.
std::string Utf8(const std::string& ansi) {
    return Tavrin::Platform::ToUtf8(Tavrin::Platform::FromAnsi(ansi));
}

// Numbers as JSON numbers that read back to the same bits; NaN and infinities, which JSON lacks, as null.
nlohmann::ordered_json Number(double value) {
    if (!std::isfinite(value)) {
        return nullptr;
    }
    // Parsing the text from NumberText yields a JSON number carrying exactly that literal's value;
    // nlohmann's parse throws if the text is not valid JSON.
    return nlohmann::ordered_json::parse(NumberText(value));
}

// Keeps the input order, and an empty vector gives an empty array rather than null.
nlohmann::ordered_json Numbers(const std::vector<double>& values) {
    auto array = nlohmann::ordered_json::array();
    for (const double value : values) {
        array.push_back(Number(value));
    }
    return array;
}

std::string Short(double value) {
    char text[32];
    // Gives at most six significant digits, for example 1234.5678 as "1234.57" and 0.000012345 as
    // "1.2345e-05"; 32 bytes hold any double printed this way.
    std::snprintf(text, sizeof(text), "%.6g", value);
    return text;
}

// Comparing pointers first means the elements are compared only when the sub-files hold separate
// arrays. With no sub-files, all_of returns true without calling the lambda, so front is never
// reached.
bool ShareX(const AnySpcFile& file) {
    return std::all_of(file.subfiles.begin(), file.subfiles.end(), [&](const AnySpcSubfile& s) {
        return s.x == file.subfiles.front().x || *s.x == *file.subfiles.front().x;
    });
}

} // namespace

nlohmann::ordered_json AnySpcSubfileToJson(const AnySpcFile& file, std::size_t index) {
    // at throws std::out_of_range for an index past the last sub-file.
    const AnySpcSubfile& subfile = file.subfiles.at(index);
    nlohmann::ordered_json json;
    json["x"] = Numbers(*subfile.x);
    json["y"] = Numbers(subfile.y);
    json["xUnit"] = file.xUnit.name;
    json["yUnit"] = file.yUnit.name;
    json["z"] = Number(subfile.z);
    json["zUnit"] = file.zUnit.name;
    // The w value and its unit appear only when the file declares W planes, so objects from files
    // without planes have no w keys.
    if (file.wPlanes != 0) {
        json["w"] = Number(subfile.w);
        json["wUnit"] = file.wUnit.name;
    }
    // The memo and the log belong to the file, so every sub-file's object repeats them.
    json["memo"] = Utf8(file.memo);
    json["logText"] = Utf8(file.logText);
    return json;
}

void WriteAnySpcJson(std::ostream& out, const AnySpcFile& file) {
    out << "[\n";
    for (std::size_t i = 0; i < file.subfiles.size(); ++i) {
        // The last character of the formatted object is dropped so that the comma or line end
        // follows the object directly. With three sub-files, the first two end in ",\n" and the
        // last in "\n".
        std::string text = FormatSpectrumJson(AnySpcSubfileToJson(file, i));
        text.pop_back();
        out << text << (i + 1 < file.subfiles.size() ? ",\n" : "\n");
    }
    out << "]\n";
}

void WriteAnySpcCsv(std::ostream& out, const AnySpcFile& file) {
    // An empty file gives no output at all, not even a header line.
    if (file.subfiles.empty()) {
        return;
    }
    if (!ShareX(file)) {
        for (std::size_t i = 0; i < file.subfiles.size(); ++i) {
            const AnySpcSubfile& s = file.subfiles[i];
            // Each block after the first starts with a blank line.
            out << (i == 0 ? "" : "\n") << "x,y\n";
            for (std::size_t k = 0; k < s.y.size(); ++k) {
                // Indexes X by the Y count, so each sub-file's X array must hold at least as many
                // values as its Y array.
                out << NumberText((*s.x)[k]) << ',' << NumberText(s.y[k]) << '\n';
            }
        }
        return;
    }
    std::string line = "x";
    for (std::size_t i = 0; i < file.subfiles.size(); ++i) {
        // With three sub-files the header reads "x,y0,y1,y2".
        line += ",y" + std::to_string(i);
    }
    out << line << '\n';
    const std::vector<double>& x = *file.subfiles.front().x;
    // Rows follow the first sub-file's X array, so every Y array is read at each of its indexes.
    for (std::size_t k = 0; k < x.size(); ++k) {
        line = NumberText(x[k]);
        for (const AnySpcSubfile& s : file.subfiles) {
            line += ',' + NumberText(s.y[k]);
        }
        out << line << '\n';
    }
}

void WriteAnySpcSummary(std::ostream& out, const AnySpcFile& file) {
    std::size_t points = 0;
    for (std::size_t i = 0; i < file.subfiles.size(); ++i) {
        const AnySpcSubfile& s = file.subfiles[i];
        const auto& x = *s.x;
        // For an empty Y array this returns end iterators, which are dereferenced only behind the
        // emptiness checks below.
        const auto [smallest, largest] = std::minmax_element(s.y.begin(), s.y.end());
        points += s.y.size();
        // Shows the first and last X in stored order, not the smallest and largest, and "none" for
        // an empty array.
        out << i << ": " << s.y.size() << " points, X " << (x.empty() ? "none" : Short(x.front())) << " to "
            << (x.empty() ? "none" : Short(x.back())) << ' ' << file.xUnit.name << ", Y "
            << (s.y.empty() ? "none" : Short(*smallest)) << " to " << (s.y.empty() ? "none" : Short(*largest))
            << ' ' << file.yUnit.name << ", Z " << Short(s.z) << ' ' << file.zUnit.name << '\n';
    }
    // The point total adds up the Y counts of all sub-files.
    out << "total: " << file.subfiles.size() << " sub-files, " << points << " points\n";
}

} // namespace Spctool
