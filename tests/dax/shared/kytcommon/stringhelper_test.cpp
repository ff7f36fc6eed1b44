/*
 * Tests the text conversions of XUnit, Operation, SpectrometerType and SlitId in both directions.
 * The RoundTrip tests map each integer to one exact name and back. The other tests show two ways
 * of failing. XUnit and Operation raise an error, which is caught through Raised and compared by
 * its full message. SpectrometerType and SlitId quietly return an empty name or the Unknown or
 * None value.
 */
#include "stringhelper.h"

#include "support/raised.h"

#include <gtest/gtest.h>

#include <string>

namespace Tavrin::Kyt::Common {
namespace {

using TestSupport::Raised;

// The value is stored as a raw int so that out-of-range numbers fit in the same layout; the
// template argument only marks which enumeration a table is for.
template <typename Enum> struct NameCase {
    std::int32_t value;
    const wchar_t* name;
};

TEST(XUnitNames, RoundTrip) {
    const NameCase<XUnit> cases[] = {
        {0, L"Pixel"}, {1, L"Meters"}, {2, L"Nanometers"}, {3, L"Wavenumber"}, {4, L"Ramanshift"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ToString(static_cast<XUnit>(c.value)), c.name);
        EXPECT_EQ(XUnitFromString(c.name), c.value);
    }
}

// Names match exactly and case matters, so lower-case, plural, truncated and empty texts all fail.
// The two directions raise different messages: "Unknown x unit" from ToString and "Unknown unit"
// from XUnitFromString.
TEST(XUnitNames, UnknownValuesAndTextsAreRefused) {
    for (const std::int32_t value : {-1, 5}) {
        EXPECT_EQ(Raised([&] { ToString(static_cast<XUnit>(value)); }).GetFullMessage(), L"Unknown x unit")
            << value;
    }
    for (const wchar_t* text : {L"pixel", L"Pixels", L"Pixe", L""}) {
        EXPECT_EQ(Raised([&] { XUnitFromString(text); }).GetFullMessage(), L"Unknown unit") << text;
    }
}

TEST(OperationNames, RoundTrip) {
    const NameCase<Operation> cases[] = {{0, L"Original"},
                                         {1, L"Add"},
                                         {2, L"Sub"},
                                         {3, L"Mul"},
                                         {4, L"Div"},
                                         {5, L"Scale"},
                                         {6, L"AddScalar"},
                                         {7, L"Absorbance"},
                                         {8, L"Reflectance"},
                                         {9, L"Transmittance"},
                                         {10, L"CountsPerSecond"},
                                         {11, L"Resampling"},
                                         {12, L"KubelkaMunk"},
                                         {13, L"PercentOfMaximum"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ToString(static_cast<Operation>(c.value)), c.name);
        EXPECT_EQ(static_cast<std::int32_t>(OperationFromString(c.name)), c.value);
    }
}

// -1 and 14 lie just outside the 0 to 13 values covered above, and both directions raise "Unknown
// operation".
TEST(OperationNames, UnknownValuesAndTextsAreRefused) {
    for (const std::int32_t value : {-1, 14}) {
        EXPECT_EQ(Raised([&] { ToString(static_cast<Operation>(value)); }).GetFullMessage(),
                  L"Unknown operation");
    }
    for (const wchar_t* text : {L"div", L"Division", L""}) {
        EXPECT_EQ(Raised([&] { OperationFromString(text); }).GetFullMessage(), L"Unknown operation") << text;
    }
}

// The model number is padded to two digits, so 9 gives Model09 and 21 gives Model21.
TEST(SpectrometerTypeNames, ModelsAreNumberedInTwoDigits) {
    const NameCase<SpectrometerType> cases[] = {
        {0, L"Unknown"}, {1, L"Model01"}, {9, L"Model09"}, {10, L"Model10"}, {21, L"Model21"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ToString(static_cast<SpectrometerType>(c.value)), c.name);
        EXPECT_EQ(SpectrometerTypeFromString(c.name), c.value);
    }
}

// 22 is one past Model21. Unknown values give an empty name instead of raising. Unpadded,
// lower-case or out-of-range texts map back to SpectrometerTypeUnknown.
TEST(SpectrometerTypeNames, UnknownValuesAndTextsGiveNothing) {
    for (const std::int32_t value : {-1, 22}) {
        EXPECT_EQ(ToString(static_cast<SpectrometerType>(value)), L"") << value;
    }
    for (const wchar_t* text : {L"Model7", L"model07", L"Model22", L""}) {
        EXPECT_EQ(SpectrometerTypeFromString(text), SpectrometerTypeUnknown) << text;
    }
}

// Slit names exist only for 1 to 3; 0 has no name, as the next test shows.
TEST(SlitIdNames, RoundTrip) {
    const NameCase<SlitId> cases[] = {{1, L"Standard90"}, {2, L"Standard135"}, {3, L"Standard315"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ToString(static_cast<SlitId>(c.value)), c.name);
        EXPECT_EQ(SlitIdFromString(c.name), c.value);
    }
}

// 0, -1 and 4 all give the empty name. Empty, wrongly cased or incomplete texts all give
// SlitIdNone, so no error is raised in either direction.
TEST(SlitIdNames, NoSlitHasTheEmptyName) {
    for (const std::int32_t value : {0, -1, 4}) {
        EXPECT_EQ(ToString(static_cast<SlitId>(value)), L"") << value;
    }
    for (const wchar_t* text : {L"", L"standard90", L"Standard"}) {
        EXPECT_EQ(SlitIdFromString(text), SlitIdNone) << text;
    }
}

} // namespace
} // namespace Tavrin::Kyt::Common
