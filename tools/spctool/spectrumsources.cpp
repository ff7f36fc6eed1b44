#include "spectrumsources.h"
#include "spectrumtext.h"

#include "conversion/codemaps.h"
#include "diagnostics/tavrinexception.h"
#include "platform/unicode.h"
#include "quilletspcimpl.h"
#include "records/spcrecords.h"
#include "spcfilereader.h"
#include "stringhelper.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace Spctool {

namespace {

using namespace Tavrin::Kyt::QuilletSpc;
using Tavrin::Platform::FromUtf8;
using Tavrin::Platform::ToUtf8;

template <typename Map> bool Maps(Map map, std::uint8_t code) {
    try {
        map(code);
        return true;
    } catch (const Tavrin::CTavrinException&) {
        return false;
    }
}

// The checks of LoadAll's main header that concern the kind of file, not its integrity.
bool HeaderOfLoadAllKind(const SpcMainHeader& h) {
    return h.fversn == c_newFormatVersion && h.fexp == c_floatExponent &&
           (h.fexper == SPCGEN || h.fexper == SPCNIR) && Maps(XTypeToXUnit, h.fxtype) &&
           Maps(YTypeToYUnit, h.fytype) && (h.fwplanes == 0 || h.fwplanes == 1) && h.fwinc == 0;
}

// LoadAll also takes only float Y values in every sub-file.
bool RefusedForKind(const std::wstring& path, const Tavrin::CTavrinException& error) {
    const SpcFileReader file(path);
    if (!HeaderOfLoadAllKind(file.ReadRecordOrZeros<SpcMainHeader>(0))) {
        return true;
    }
    return std::string_view(error.what()).find("subHeader.subexp") != std::string_view::npos;
}

// The failed condition that a check quotes, or the whole message on one line.
std::string Reason(std::string_view message) {
    const auto open = message.find('\'');
    const auto close = open == std::string_view::npos ? open : message.find('\'', open + 1);
    std::string text(close == std::string_view::npos ? message : message.substr(open + 1, close - open - 1));
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

} // namespace

std::vector<ToolCurve> CurvesOf(const ToolSpectra& spectra) {
    std::vector<ToolCurve> curves;
    for (const auto& spectrum : spectra.spectra) {
        curves.push_back({spectrum.X(), spectrum.Y(), ToUtf8(Tavrin::Kyt::Common::ToString(spectrum.XUnit())),
                          ToUtf8(YUnitName(spectrum.YUnit()))});
    }
    if (spectra.any) {
        for (const auto& subfile : spectra.any->subfiles) {
            curves.push_back({*subfile.x, subfile.y, spectra.any->xUnit.name, spectra.any->yUnit.name});
        }
    }
    return curves;
}

ToolSpectra LoadSpectraForTool(const std::string& path, bool any, std::ostream& notes, const bool* stop) {
    const std::wstring file = FromUtf8(path);
    ToolSpectra result;
    try {
        result.spectra = QuilletSpcImpl().LoadAll(file, stop);
    } catch (const Tavrin::CTavrinException& error) {
        if (!any || !RefusedForKind(file, error)) {
            throw;
        }
        notes << "spctool: load-all refused " << path << " for its kind (" << Reason(error.what())
              << "); read with the reader of every SPC variant\n";
        result.any = ReadAnySpc(file);
    }
    return result;
}

} // namespace Spctool
