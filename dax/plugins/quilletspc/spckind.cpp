/*
 * Sorts an SPC main header into a kind by its version byte and then, for the new format, by its
 * fields in a fixed order, reporting the first one that departs from the module's own kind.
 * SpcKindOfFile reads the header through SpcFileReader, zero-filled for a short file, and passes
 * the real file size along with it.
 */
#include "spckind.h"

#include "conversion/codemaps.h"
#include "spcfilereader.h"

namespace Tavrin::Kyt::QuilletSpc {

namespace {

constexpr std::uint8_t c_oldFormatVersionByte = 0x4D;
constexpr std::uint8_t c_bigEndianVersionByte = 0x4C;

constexpr SpcKindFinding Other(SpcDifference difference) noexcept {
    return {SpcKind::Other, difference};
}

} // namespace

SpcKindFinding SpcKindOf(const SpcMainHeader& h, std::uint64_t fileSize) noexcept {
    // Under two bytes, the default finding, NotSpc with no difference, is returned.
    if (fileSize < 2) {
        return {};
    }
    switch (h.fversn) {
    case c_newFormatVersion:
        break;
    case c_oldFormatVersionByte:
        return Other(SpcDifference::OldFormat);
    case c_bigEndianVersionByte:
        return {SpcKind::BigEndian, SpcDifference::BigEndian};
    default:
        return {};
    }
    // The version is tested before the size, so a short old-format or big-endian file still
    // reports its format; only the new format reports CutShort.
    if (fileSize < SpcMainHeader::c_size) {
        return {SpcKind::CutShort, SpcDifference::CutShort};
    }
    if (h.fexp != c_floatExponent) {
        return Other(SpcDifference::IntegerY);
    }
    if (h.fexper != SPCGEN && h.fexper != SPCNIR) {
        return Other(SpcDifference::ExperimentType);
    }
    if (!KnownXUnit(h.fxtype)) {
        return Other(SpcDifference::XUnit);
    }
    if (!KnownYUnit(h.fytype)) {
        return Other(SpcDifference::YUnit);
    }
    // More than one W plane, or any W increment, sets a file apart.
    if (h.fwplanes > 1 || h.fwinc != 0) {
        return Other(SpcDifference::WPlanes);
    }
    if (h.fnsub == 0) {
        return Other(SpcDifference::NoSubfileCount);
    }
    return {SpcKind::Own, SpcDifference::None};
}

SpcKindFinding SpcKindOfFile(const std::wstring& path) {
    const SpcFileReader file(path);
    // Zeros stand in for missing bytes, and SpcKindOf weighs them against the real size.
    return SpcKindOf(file.ReadRecordOrZeros<SpcMainHeader>(0), file.Size());
}

} // namespace Tavrin::Kyt::QuilletSpc
