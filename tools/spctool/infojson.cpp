/*
 * Builds the JSON of `spctool info` from InfoRecords, one key per record field in the order the
 * records hold them; ordered_json keeps that order in the output. Raw codes stand beside their
 * readable forms (flags and their names, axis codes and units, the packed date and its text),
 * 8-bit texts go through HeaderText to UTF-8, and doubles go through Number so that the output
 * stays valid JSON.
 */
#include "infojson.h"

#include "platform/codepage.h"
#include "platform/unicode.h"

#include <cmath>
#include <string_view>

namespace Spctool {

namespace {

using namespace Tavrin::Kyt::QuilletSpc;

// The whole fixed-size field is passed; HeaderText stops at its first NUL, and a field without one
// is taken whole.
template <std::size_t N> std::string Text(const std::array<char, N>& field) {
    return HeaderText(std::string_view(field.data(), field.size()));
}

// JSON has no NaN or infinity: they become null, as in the spectra that spctool prints.
nlohmann::ordered_json Number(double value) {
    return std::isfinite(value) ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json MainHeaderJson(const SpcMainHeader& h) {
    // The raw codes ftflgs, fxtype, fytype and fdate are kept so that scripts can use them even
    // where the readable name is only a code's name with no unit of this plug-in.
    return {{"ftflgs", h.ftflgs},
            {"flagNames", FlagNames(h.ftflgs)},
            {"fversn", h.fversn},
            {"fexper", h.fexper},
            {"fexp", h.fexp},
            {"fnpts", h.fnpts},
            {"ffirst", Number(h.ffirst)},
            {"flast", Number(h.flast)},
            {"fnsub", h.fnsub},
            {"fxtype", h.fxtype},
            {"xUnit", XTypeName(h.fxtype)},
            {"fytype", h.fytype},
            {"yUnit", YTypeName(h.fytype)},
            {"fztype", h.fztype},
            {"fpost", h.fpost},
            {"fdate", h.fdate},
            {"date", DateText(h.fdate)},
            {"fres", Text(h.fres)},
            {"fsource", Text(h.fsource)},
            {"fpeakpt", h.fpeakpt},
            {"fcmnt", Text(h.fcmnt)},
            {"fcatxt", Text(h.fcatxt)},
            {"flogoff", h.flogoff},
            {"fmods", h.fmods},
            {"fprocs", h.fprocs},
            {"flevel", h.flevel},
            {"fsampin", h.fsampin},
            {"ffactor", Number(h.ffactor)},
            {"fmethod", Text(h.fmethod)},
            {"fzinc", Number(h.fzinc)},
            {"fwplanes", h.fwplanes},
            {"fwinc", Number(h.fwinc)},
            {"fwtype", h.fwtype}};
}

// offset and points come from the reader, not from the header, which only the sub-file's own
// fields fill.
nlohmann::ordered_json SubfileJson(const SubfileRecord& r) {
    const SpcSubfileHeader& s = r.header;
    nlohmann::ordered_json json = {{"offset", r.offset},
                                   {"points", r.points},
                                   {"subflgs", s.subflgs},
                                   {"subexp", s.subexp},
                                   {"subindx", s.subindx},
                                   {"subtime", Number(s.subtime)},
                                   {"subnext", Number(s.subnext)},
                                   {"subnois", Number(s.subnois)},
                                   {"subnpts", s.subnpts},
                                   {"subscan", s.subscan},
                                   {"subwlevel", Number(s.subwlevel)}};
    // Sub-files read one after another carry no directory entry and get null here, so every
    // sub-file object has the same keys.
    json["directory"] = r.directory ? nlohmann::ordered_json{{"ssfposn", r.directory->ssfposn},
                                                             {"ssfsize", r.directory->ssfsize},
                                                             {"ssftime", Number(r.directory->ssftime)}}
                                    : nlohmann::ordered_json(nullptr);
    return json;
}

nlohmann::ordered_json LogJson(const LogRecords& log) {
    // The text is cut at its first NUL and turned from the 8-bit code page into UTF-8, as the
    // header texts are.
    const std::string_view text(log.text);
    return {{"offset", log.offset},
            {"logsizd", log.header.logsizd},
            {"logsizm", log.header.logsizm},
            {"logtxto", log.header.logtxto},
            {"logbins", log.header.logbins},
            {"logdsks", log.header.logdsks},
            {"binaryLogVersion", log.binaryVersion ? nlohmann::ordered_json(*log.binaryVersion)
                                                   : nlohmann::ordered_json(nullptr)},
            {"textOffset", log.textOffset},
            {"text", Tavrin::Platform::ToUtf8(Tavrin::Platform::FromAnsi(text.substr(0, text.find('\0'))))}};
}

} // namespace

nlohmann::ordered_json InfoRecordsJson(const InfoRecords& records) {
    nlohmann::ordered_json json = {{"file", records.fileName},
                                   {"size", records.size},
                                   {"mainHeader", MainHeaderJson(records.mainHeader)}};
    // The array is made before the loop so that a file without sub-files gives [] rather than no
    // key at all.
    json["subfiles"] = nlohmann::ordered_json::array();
    for (const SubfileRecord& subfile : records.subfiles) {
        json["subfiles"].push_back(SubfileJson(subfile));
    }
    // A file whose flogoff is zero has no log read and gets "logBlock": null.
    json["logBlock"] = records.log ? LogJson(*records.log) : nlohmann::ordered_json(nullptr);
    return json;
}

} // namespace Spctool
