#include "spcfilekind.h"

#include "conversion/anyspcunits.h"
#include "conversion/codemaps.h"
#include "diagnostics/tavrinexception.h"
#include "platform/unicode.h"
#include "records/spclayout.h"
#include "spcfilereader.h"

#include <filesystem>

namespace Spctool {

namespace {

using namespace Tavrin::Kyt::QuilletSpc;

constexpr std::uint8_t c_oldFormatVersionByte = 0x4D;
constexpr std::uint8_t c_bigEndianVersionByte = 0x4C;

SpcFileKind Other(std::string what) {
    return {SpcKind::Other, std::move(what)};
}

} // namespace

SpcFileKind SpcFileKindOf(const SpcMainHeader& h, std::uint64_t fileSize) {
    if (fileSize < 2) {
        return {};
    }
    switch (h.fversn) {
    case c_newFormatVersion:
        break;
    case c_oldFormatVersionByte:
        return Other("of the old format");
    case c_bigEndianVersionByte:
        return {SpcKind::BigEndian, "of the new format written big-endian"};
    default:
        return {};
    }
    if (fileSize < SpcMainHeader::c_size) {
        return {SpcKind::CutShort, "cut short: " + std::to_string(fileSize) + " bytes, less than its " +
                                       std::to_string(SpcMainHeader::c_size) + "-byte main header"};
    }
    if (h.fexp != c_floatExponent) {
        return Other("with integer Y values");
    }
    if (h.fexper != SPCGEN && h.fexper != SPCNIR) {
        return Other("of experiment type " + std::to_string(h.fexper));
    }
    if (!KnownXUnit(h.fxtype)) {
        return Other("with X in " + SpcXzwUnit(h.fxtype).name);
    }
    if (!KnownYUnit(h.fytype)) {
        return Other("with Y in " + SpcYUnit(h.fytype).name);
    }
    if (h.fwplanes > 1 || h.fwinc != 0) {
        return Other("with W planes");
    }
    // Older writers leave the count of a single spectrum at 0.
    if (h.fnsub == 0) {
        return Other("that counts no sub-file");
    }
    return {SpcKind::Own, {}};
}

SpcFileKind SpcFileKindOf(const std::string& path) {
    const SpcFileReader file(Tavrin::Platform::FromUtf8(path));
    return SpcFileKindOf(file.ReadRecordOrZeros<SpcMainHeader>(0), file.Size());
}

std::optional<OwnSpcFile> OwnSpcFileOf(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    const SpcFileReader file(Tavrin::Platform::FromUtf8(path));
    const auto header = file.ReadRecordOrZeros<SpcMainHeader>(0);
    if (SpcFileKindOf(header, file.Size()).kind != SpcKind::Own) {
        return std::nullopt;
    }
    OwnSpcFile own{XTypeToXUnit(header.fxtype), YTypeToYUnit(header.fytype), std::nullopt};
    if (SpcLayout(header, sizeof(float)).XForm() != SpcXForm::PerSubfile) {
        own.sharedPoints = header.fnpts;
    }
    return own;
}

bool HasBinaryLog(const std::string& path) {
    const SpcFileReader file(Tavrin::Platform::FromUtf8(path));
    const auto header = file.ReadRecordOrZeros<SpcMainHeader>(0);
    return header.flogoff != 0 && file.ReadRecordOrZeros<SpcLogBlockHeader>(header.flogoff).logbins != 0;
}

} // namespace Spctool
