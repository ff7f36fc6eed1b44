// Spectra and error expectations shared by the tests of the spectrum operations.
#pragma once

#include "spectrum.h"

#include "diagnostics/tavrinexception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tavrin::Kyt::Common::Testing {

struct SpectrumSetup {
    std::vector<double> Y;
    double IntegrationTime = 0.1;
    std::int32_t ConverterBits = 16;
    double RamanLaser = 0.0;
    std::vector<double> P{};
    std::vector<double> Q{};
    // The taps of the fill-factor filter: the identity unless a test sets them.
    double C1 = 0.0;
    double C2 = 1.0;
    double C3 = 0.0;
    bool WithProperties = true;
    bool WithAcquisitionParameters = true;
};

inline Spectrum MakeSpectrum(const SpectrumSetup& setup) {
    auto description = std::make_shared<SpectrometerDescription>();
    description->ADConverterBits = setup.ConverterBits;
    description->SpectrometerWavelengthRamanLaser = setup.RamanLaser;
    auto properties =
        setup.WithProperties
            ? std::make_shared<const SpectrometerProperties>(setup.P, setup.Q, setup.C1, setup.C2, setup.C3)
            : nullptr;
    auto acquisition = setup.WithAcquisitionParameters
                           ? std::make_shared<const AcquisitionParametersBase>(setup.IntegrationTime, 1)
                           : nullptr;
    return Spectrum(YUnitCounts, setup.Y, Common::Context(), std::move(description), std::move(properties),
                    std::move(acquisition), 36.5);
}

// Expects the condition or pointer check that quotes expression, raised in function (qualified, without
// parameters).
template <typename Action>
void ExpectCheckFailure(Action&& action, const std::wstring& expression, const std::wstring& function) {
    try {
        std::forward<Action>(action)();
        ADD_FAILURE() << "no error for " << testing::PrintToString(expression);
    } catch (const CTavrinException& error) {
        EXPECT_EQ(error.GetHResult(), c_hrCheckFailed);
        EXPECT_THAT(error.GetText(), testing::HasSubstr(L"'" + expression + L"'"));
        EXPECT_THAT(error.GetLocation(), testing::HasSubstr(L"Function: '" + function + L"()'"));
    }
}

// Expects a user message: exactly this text, located in function when one is given.
template <typename Action>
void ExpectMessage(Action&& action, const std::wstring& message, const std::wstring& function = {}) {
    try {
        std::forward<Action>(action)();
        ADD_FAILURE() << "no error " << testing::PrintToString(message);
    } catch (const CTavrinException& error) {
        EXPECT_EQ(error.GetMessage(), message);
        EXPECT_EQ(error.HasLocation(), !function.empty());
        if (!function.empty()) {
            EXPECT_THAT(error.GetLocation(), testing::HasSubstr(L"Function: '" + function + L"()'"));
        }
    }
}

} // namespace Tavrin::Kyt::Common::Testing
