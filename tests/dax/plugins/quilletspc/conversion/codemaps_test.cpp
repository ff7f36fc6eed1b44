/*
 * Tests the maps between the XUnit and YUnit enums and their one-byte axis codes, the numbered
 * errors raised for unknown values in either direction, and how ExperimentType picks SPCNIR or
 * SPCGEN from a spectrometer description.
 */
#include "conversion/codemaps.h"
#include "support/raised.h"

#include "diagnostics/tavrinexception.h"
#include "records/spcrecords.h"
#include "spectrometerdescription.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

using TestSupport::MessageOf;

using namespace Common;

TEST(CodeMaps, XUnitsMapToTheirAxisCodesAndBack) {
    const struct {
        XUnit unit;
        std::uint8_t code;
        XUnit readBack;
    } cases[] = {
        {XUnitPixel, 16, XUnitPixel},          {XUnitMeters, 28, XUnitMeters},
        {XUnitNanometers, 3, XUnitNanometers}, {XUnitWavenumber, 1, XUnitWavenumber},
        {XUnitRamanshift, 1, XUnitWavenumber},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XUnitToXType(c.unit), c.code) << c.unit;
        EXPECT_EQ(XTypeToXUnit(c.code), c.readBack) << c.unit;
    }
}

TEST(CodeMaps, YUnitsMapToTheirAxisCodesAndBack) {
    const struct {
        YUnit unit;
        std::uint8_t code;
    } cases[] = {
        {YUnitCounts, 4},     {YUnitCountsPerSecond, 0}, {YUnitTransmittance, 128}, {YUnitReflectance, 129},
        {YUnitAbsorbance, 2}, {YUnitKubelkaMunk, 3},     {YUnitPercent, 11},
    };
    for (const auto& c : cases) {
        // YUnitToYType returns a signed value, so it is compared through uint8_t here; 128 and 129
        // only fit as bytes.
        EXPECT_EQ(static_cast<std::uint8_t>(YUnitToYType(c.unit)), c.code) << c.unit;
        EXPECT_EQ(YTypeToYUnit(c.code), c.unit) << c.unit;
    }
    // Transmittance's byte 128 reads as -128 in the signed result.
    EXPECT_EQ(YUnitToYType(YUnitTransmittance), -128);
}

TEST(CodeMaps, UnknownValuesRaiseTheirNumberedMessages) {
    EXPECT_EQ(MessageOf([] { XUnitToXType(static_cast<XUnit>(5)); }),
              L"DaxErrorCode 42000: QuilletSPC - Unknown X unit.");
    EXPECT_EQ(MessageOf([] { YUnitToYType(static_cast<YUnit>(7)); }),
              L"DaxErrorCode 42001: QuilletSPC - Unknown Y unit.");
    // Codes 0, 2, 13 and 255 have no X unit, and 1, 5, 130 and 255 below have no Y unit; each
    // raises its own numbered message.
    for (const std::uint8_t code : {0, 2, 13, 255}) {
        EXPECT_EQ(MessageOf([code] { XTypeToXUnit(code); }),
                  L"DaxErrorCode 42002: QuilletSPC - Unknown X type.");
    }
    for (const std::uint8_t code : {1, 5, 130, 255}) {
        EXPECT_EQ(MessageOf([code] { YTypeToYUnit(code); }),
                  L"DaxErrorCode 42003: QuilletSPC - Unknown Y type.");
    }
}

TEST(CodeMaps, ExperimentTypeIsNearInfraredForTheFirstThreeModels) {
    // A null description counts as general; of types 0 to 22 only 1, 2 and 3 give SPCNIR.
    EXPECT_EQ(ExperimentType(nullptr), SPCGEN);
    for (int type = 0; type <= 22; ++type) {
        auto description = std::make_shared<SpectrometerDescription>();
        description->SpectrometerType = static_cast<SpectrometerType>(type);
        EXPECT_EQ(ExperimentType(description), type >= 1 && type <= 3 ? SPCNIR : SPCGEN) << type;
    }
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
