/*
 * Turns the sub-files of an AnySpcFile into spectra of the module's model. The X and Y codes are
 * mapped first: an X without counterpart stops the conversion, a Y without one is taken as counts
 * with a note. Each sub-file is then built as JSON and passed through SpectrumFromJson, so it is
 * checked just as JSON input is.
 */
#include "anyspcspectra.h"

#include "spectrumtext.h"
#include "usererror.h"

#include "conversion/codemaps.h"
#include "diagnostics/tavrinexception.h"
#include "platform/codepage.h"
#include "platform/unicode.h"
#include "stringhelper.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace Spctool {

namespace {

using namespace Tavrin::Kyt;
using namespace Tavrin::Kyt::QuilletSpc;

// The Raman shift code, which the module writes as a wavenumber.
constexpr std::uint8_t c_ramanShiftCode = 13;

// Raman shift is tested first: XTypeToXUnit would give the wavenumber for it. A code it throws on
// yields nullopt.
std::optional<Common::XUnit> XUnitOfCode(std::uint8_t code) {
    if (code == c_ramanShiftCode) {
        return Common::XUnitRamanshift;
    }
    try {
        return XTypeToXUnit(code);
    } catch (const Tavrin::CTavrinException&) {
        return std::nullopt;
    }
}

// Nullopt for any Y code that YTypeToYUnit throws on.
std::optional<Common::YUnit> YUnitOfCode(std::uint8_t code) {
    try {
        return YTypeToYUnit(code);
    } catch (const Tavrin::CTavrinException&) {
        return std::nullopt;
    }
}

} // namespace

// The X unit is checked before anything is built, so an unmappable X raises UserError with no
// partial result.
ModelSpectra ModelSpectraOf(const AnySpcFile& file, const std::string& path) {
    const auto xUnit = XUnitOfCode(file.xUnit.code);
    if (!xUnit) {
        throw UserError(path + ": its X unit (" + file.xUnit.name +
                        ") has no counterpart among the module's units, so its X values cannot be written "
                        "as a file of the module");
    }
    ModelSpectra result;
    const auto yUnit = YUnitOfCode(file.yUnit.code);
    // An unmappable Y only adds a note; value_or then writes Counts.
    if (!yUnit) {
        result.notes.push_back(path + ": its Y unit (" + file.yUnit.name +
                               ") has no counterpart among the module's units; written as Counts");
    }
    // The memo is converted once from the ANSI code page to UTF-8 and becomes every spectrum's
    // context description.
    const std::string memo = Tavrin::Platform::ToUtf8(Tavrin::Platform::FromAnsi(file.memo));
    for (const AnySpcSubfile& subfile : file.subfiles) {
        // Units are written by the names that SpectrumFromJson parses back.
        nlohmann::json json{
            {"xUnit", Tavrin::Platform::ToUtf8(Common::ToString(*xUnit))},
            {"yUnit", Tavrin::Platform::ToUtf8(YUnitName(yUnit.value_or(Common::YUnitCounts)))},
            {"context", {{"description", memo}}}};
        // The subfile's x is dereferenced, so each subfile must hold its X values.
        json["x"] = *subfile.x;
        json["y"] = subfile.y;
        // SpectrumFromJson raises InputError on X and Y of different lengths, ending the loop with
        // no result.
        result.spectra.push_back(SpectrumFromJson(json));
    }
    return result;
}

} // namespace Spctool
