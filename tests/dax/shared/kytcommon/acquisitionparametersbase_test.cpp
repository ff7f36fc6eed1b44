/*
 * Tests AcquisitionParametersBase: the averaging count is raised to at least one. The default
 * object holds one average, an integration time of 0.001 and no input variables. Clone returns a
 * separate object with equal values.
 */
#include "acquisitionparametersbase.h"

#include <gtest/gtest.h>

namespace Tavrin::Kyt::Common {
namespace {

TEST(AcquisitionParametersBase, AverageBelowOneBecomesOne) {
    // Pairs of given and stored Average; both zero and negative counts become 1.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{5, 5}, {1, 1}, {0, 1}, {-3, 1}};
    for (const auto& [given, stored] : cases) {
        EXPECT_EQ(AcquisitionParametersBase(0.1, given).Average, stored) << given;
    }
}

TEST(AcquisitionParametersBase, DefaultIsTheLoadersDefault) {
    const AcquisitionParametersBase parameters;
    EXPECT_EQ(parameters.Average, 1);
    EXPECT_EQ(parameters.IntegrationTime, 0.001);
    EXPECT_EQ(parameters.GetTypeName(), L"AcquisitionParametersBase");
    EXPECT_TRUE(parameters.GetInputVariables().empty());
}

TEST(AcquisitionParametersBase, CloneIsANewEqualObject) {
    const AcquisitionParametersBase parameters(0.25, 4);
    const auto clone = parameters.Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone.get(), &parameters);
    EXPECT_EQ(clone->Average, 4);
    EXPECT_EQ(clone->IntegrationTime, 0.25);
}

} // namespace
} // namespace Tavrin::Kyt::Common
