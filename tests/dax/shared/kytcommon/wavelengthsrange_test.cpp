/*
 * Tests LookUpWavelengthsRange, which returns one row of data for each spectrometer model. A row
 * holds the wavelength bounds, the Raman laser wavelength, the pixel count, the family and a flag.
 * The tests check that Model01 through Model21 each have a row and that values outside that range
 * give nullptr. They also check the exact numbers in selected rows and that every lookup returns a
 * separate row.
 */
#include "wavelengthsrange.h"

#include <gtest/gtest.h>

namespace Tavrin::Kyt::Common {
namespace {

TEST(WavelengthsRange, EveryModelHasOneRow) {
    for (std::int32_t value = SpectrometerTypeModel01; value <= SpectrometerTypeModel21; ++value) {
        const auto row = LookUpWavelengthsRange(static_cast<SpectrometerType>(value));
        ASSERT_NE(row, nullptr) << value;
        EXPECT_EQ(row->SpectrometerType, value);
        // Flag must be 1 exactly when all three wavelengths are zero, as for Model13 below, and 0
        // otherwise.
        const bool allZero =
            row->WavelengthMin == 0.0 && row->WavelengthMax == 0.0 && row->RamanLaserWavelength == 0.0;
        EXPECT_EQ(row->Flag, allZero ? 1 : 0) << value;
        EXPECT_TRUE(row->Family == L"Kyt" || row->Family == L"Kyt2") << value;
    }
}

TEST(WavelengthsRange, UnknownTypesHaveNoRow) {
    for (const std::int32_t value : {0, 22, -1}) {
        EXPECT_EQ(LookUpWavelengthsRange(static_cast<SpectrometerType>(value)), nullptr) << value;
    }
}

TEST(WavelengthsRange, RowsHoldTheModelsRanges) {
    struct Case {
        SpectrometerType type;
        double min, max, laser;
        std::int32_t pixels;
        const wchar_t* family;
    };
    // The rows are compared with EXPECT_EQ, so they must hold these exact double literals. Family
    // does not follow the model number: Model04 is Kyt2 while Model11 is Kyt.
    const Case cases[] = {
        {SpectrometerTypeModel01, 8.5e-07, 1.65e-06, 0.0, 256, L"Kyt"},
        {SpectrometerTypeModel02, 8.5e-07, 1.65e-06, 0.0, 512, L"Kyt"},
        {SpectrometerTypeModel11, 1.3e-06, 2.5e-06, 0.0, 256, L"Kyt"},
        {SpectrometerTypeModel04, 8.5e-07, 1.65e-06, 0.0, 256, L"Kyt2"},
        {SpectrometerTypeModel06, 7.85e-07, 1.05e-06, 7.85e-07, 1044, L"Kyt2"},
        {SpectrometerTypeModel07, 5.32e-07, 6.8e-07, 5.32e-07, 1044, L"Kyt2"},
        {SpectrometerTypeModel09, 4e-07, 8e-07, 0.0, 532, L"Kyt2"},
        {SpectrometerTypeModel13, 0.0, 0.0, 0.0, 1044, L"Kyt2"},
        {SpectrometerTypeModel21, 1.2e-06, 2.2e-06, 0.0, 256, L"Kyt2"},
    };
    for (const auto& c : cases) {
        const auto row = LookUpWavelengthsRange(c.type);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->WavelengthMin, c.min) << c.type;
        EXPECT_EQ(row->WavelengthMax, c.max) << c.type;
        EXPECT_EQ(row->RamanLaserWavelength, c.laser) << c.type;
        EXPECT_EQ(row->PixelCount, c.pixels) << c.type;
        EXPECT_EQ(row->Family, c.family) << c.type;
    }
}

TEST(WavelengthsRange, EachLookUpHandsOutItsOwnCopy) {
    // Two lookups of the same model return different pointers, so each call gives back a
    // separately created row rather than one shared entry.
    EXPECT_NE(LookUpWavelengthsRange(SpectrometerTypeModel01),
              LookUpWavelengthsRange(SpectrometerTypeModel01));
}

} // namespace
} // namespace Tavrin::Kyt::Common
