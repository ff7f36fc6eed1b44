/*
 * Classifies an SPC file from its main header and file size, and words how it differs from the
 * files that the module writes itself. SpcKindOf gives the kind and the difference, and Words
 * turns the difference into a phrase. OwnSpcFileOf takes the units, and the point count where the
 * points are shared, from the files classed as the module's own. HasBinaryLog checks the log block
 * that the header points to.
 */
#include "spcfilekind.h"

#include "conversion/anyspcunits.h"
#include "conversion/codemaps.h"
#include "diagnostics/tavrinexception.h"
#include "platform/unicode.h"
#include "records/spclayout.h"
#include "spcfilereader.h"
#include "spckind.h"

#include <filesystem>

namespace Spctool {

namespace {

using namespace Tavrin::Kyt::QuilletSpc;

// What sets the file apart, in the user's words.
std::string Words(SpcDifference difference, const SpcMainHeader& h, std::uint64_t fileSize) {
    // An empty string for no difference. CutShort names both sizes, so a 100-byte file reads "cut
    // short: 100 bytes, less than its N-byte main header", with N taken from
    // SpcMainHeader::c_size.
    switch (difference) {
    case SpcDifference::None:
        return {};
    case SpcDifference::OldFormat:
        return "of the old format";
    case SpcDifference::BigEndian:
        return "of the new format written big-endian";
    case SpcDifference::CutShort:
        return "cut short: " + std::to_string(fileSize) + " bytes, less than its " +
               std::to_string(SpcMainHeader::c_size) + "-byte main header";
    case SpcDifference::IntegerY:
        return "with integer Y values";
    case SpcDifference::ExperimentType:
        return "of experiment type " + std::to_string(h.fexper);
    case SpcDifference::XUnit:
        return "with X in " + SpcXzwUnit(h.fxtype).name;
    case SpcDifference::YUnit:
        return "with Y in " + SpcYUnit(h.fytype).name;
    case SpcDifference::WPlanes:
        return "with W planes";
    case SpcDifference::NoSubfileCount:
        return "that counts no sub-file";
    }
    // Reached only by a value that none of the cases names.
    return {};
}

} // namespace

SpcFileKind SpcFileKindOf(const SpcMainHeader& h, std::uint64_t fileSize) {
    const SpcKindFinding finding = SpcKindOf(h, fileSize);
    return {finding.kind, Words(finding.difference, h, fileSize)};
}

SpcFileKind SpcFileKindOf(const std::string& path) {
    const SpcFileReader file(Tavrin::Platform::FromUtf8(path));
    return SpcFileKindOf(file.ReadRecordOrZeros<SpcMainHeader>(0), file.Size());
}

std::optional<OwnSpcFile> OwnSpcFileOf(const std::string& path) {
    std::error_code error;
    // Directories and missing paths give nullopt rather than an exception, since the error_code
    // overload does not throw.
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    const SpcFileReader file(Tavrin::Platform::FromUtf8(path));
    const auto header = file.ReadRecordOrZeros<SpcMainHeader>(0);
    if (SpcFileKindOf(header, file.Size()).kind != SpcKind::Own) {
        return std::nullopt;
    }
    // sharedPoints stays nullopt when each sub-file carries its own X. Otherwise the header's
    // fnpts is the point count that all sub-files share.
    OwnSpcFile own{XTypeToXUnit(header.fxtype), YTypeToYUnit(header.fytype), std::nullopt};
    if (SpcLayout(header, sizeof(float)).XForm() != SpcXForm::PerSubfile) {
        own.sharedPoints = header.fnpts;
    }
    return own;
}

bool HasBinaryLog(const std::string& path) {
    const SpcFileReader file(Tavrin::Platform::FromUtf8(path));
    const auto header = file.ReadRecordOrZeros<SpcMainHeader>(0);
    // A zero flogoff means there is no log block, and the short-circuit then keeps the log header
    // from being read. Only a nonzero logbins counts as a binary log.
    return header.flogoff != 0 && file.ReadRecordOrZeros<SpcLogBlockHeader>(header.flogoff).logbins != 0;
}

} // namespace Spctool
