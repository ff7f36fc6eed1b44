/*
 * Tests SpcKindOf, which sorts an SPC main header and the file size into a kind and names the
 * first way the header differs from the module's own kind. Each case starts from a fresh header of
 * the own kind and changes one field or the size. Where a case changes two fields, the expected
 * difference shows which one is reported first.
 */
#include "spckind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

// A main header of the module's own kind: new format, float Y, one sub-file, nanometres over counts.
SpcMainHeader OwnHeader() {
    // Value-initialised, so every field not set below is zero, including fexper and the W fields
    // that later cases change.
    SpcMainHeader h{};
    h.fversn = 0x4B;
    h.fexp = -128;
    h.fnpts = 3;
    h.fnsub = 1;
    h.fxtype = 3;
    h.fytype = 4;
    return h;
}

TEST(SpcKind, TheFirstDifferenceFromTheModulesKindIsAValue) {
    const struct {
        const char* what;
        // Changes the fresh header in place; an empty lambda leaves it of the own kind.
        std::function<void(SpcMainHeader&)> change;
        // The size matters by kind: an own-kind header is CutShort at 511 bytes and NotSpc at 1
        // byte, while an old-format header stays Other even at 2 bytes.
        std::uint64_t size;
        SpcKind kind;
        // Difference is None for Own and NotSpc and otherwise names one field. A second W plane, a
        // W increment of 0.5 and a NaN increment all give WPlanes.
        SpcDifference difference;
    } cases[] = {
        {"own", [](SpcMainHeader&) {}, 1000, SpcKind::Own, SpcDifference::None},
        {"old format", [](SpcMainHeader& h) { h.fversn = 0x4D; }, 1000, SpcKind::Other,
         SpcDifference::OldFormat},
        {"old format, tiny", [](SpcMainHeader& h) { h.fversn = 0x4D; }, 2, SpcKind::Other,
         SpcDifference::OldFormat},
        {"big-endian", [](SpcMainHeader& h) { h.fversn = 0x4C; }, 1000, SpcKind::BigEndian,
         SpcDifference::BigEndian},
        {"no SPC file", [](SpcMainHeader& h) { h.fversn = 0x42; }, 1000, SpcKind::NotSpc,
         SpcDifference::None},
        {"one byte", [](SpcMainHeader&) {}, 1, SpcKind::NotSpc, SpcDifference::None},
        {"cut short", [](SpcMainHeader&) {}, 511, SpcKind::CutShort, SpcDifference::CutShort},
        // Integer Y comes first, before an experiment type that also differs.
        {"integer Y",
         [](SpcMainHeader& h) {
             // Moving fexp off the -128 that OwnHeader uses gives IntegerY, even though fexper
             // also differs.
             h.fexp = 0;
             h.fexper = 4;
         },
         1000, SpcKind::Other, SpcDifference::IntegerY},
        {"experiment type", [](SpcMainHeader& h) { h.fexper = 4; }, 1000, SpcKind::Other,
         SpcDifference::ExperimentType},
        {"NIR experiment", [](SpcMainHeader& h) { h.fexper = 5; }, 1000, SpcKind::Own, SpcDifference::None},
        {"X code without unit", [](SpcMainHeader& h) { h.fxtype = 13; }, 1000, SpcKind::Other,
         SpcDifference::XUnit},
        {"Y code without unit", [](SpcMainHeader& h) { h.fytype = 130; }, 1000, SpcKind::Other,
         SpcDifference::YUnit},
        {"two W planes", [](SpcMainHeader& h) { h.fwplanes = 2; }, 1000, SpcKind::Other,
         SpcDifference::WPlanes},
        {"W increment", [](SpcMainHeader& h) { h.fwinc = 0.5F; }, 1000, SpcKind::Other,
         SpcDifference::WPlanes},
        {"W increment NaN", [](SpcMainHeader& h) { h.fwinc = std::nanf(""); }, 1000, SpcKind::Other,
         SpcDifference::WPlanes},
        {"no sub-file count", [](SpcMainHeader& h) { h.fnsub = 0; }, 1000, SpcKind::Other,
         SpcDifference::NoSubfileCount},
    };
    // A fresh header for each case keeps one case's change from reaching the next.
    for (const auto& c : cases) {
        SpcMainHeader header = OwnHeader();
        c.change(header);
        const SpcKindFinding finding = SpcKindOf(header, c.size);
        EXPECT_EQ(finding.kind, c.kind) << c.what;
        EXPECT_EQ(finding.difference, c.difference) << c.what;
    }
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
