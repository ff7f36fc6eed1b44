/*
 * Checks the CoInitializeEx functions and the COM::InitCOM guard. It covers the codes returned for
 * first, repeated and conflicting initialization, and that InitCOM undoes only what it
 * initialized. It also checks that InitCOM can leave an already set-up thread alone, and that a
 * configuration setting lets it take over a thread set to the other model.
 */
#include "system/com.h"

#include "diagnostics/tavrinexception.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Tavrin;
using namespace Tavrin::Platform;

namespace {

// Runs on a thread of its own, so that each test starts without COM.
template <typename Action> void OnFreshThread(Action action) {
    std::thread(action).join();
}

} // namespace

TEST(ComTest, StandInAnswersWithTheDocumentedCodes) {
    OnFreshThread([] {
        EXPECT_EQ(CoInitializeEx(COINIT_APARTMENTTHREADED), S_OK);
        // A second call in the same model returns S_FALSE. The other model or an unknown flag
        // value is refused.
        EXPECT_EQ(CoInitialize(), S_FALSE);
        EXPECT_EQ(CoInitializeEx(COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        EXPECT_EQ(CoInitializeEx(0x100), E_INVALIDARG);
        CoUninitialize();
        // Two calls balance the S_OK and S_FALSE ones; only after both may the thread take the
        // other model.
        CoUninitialize();
        EXPECT_EQ(CoInitializeEx(COINIT_MULTITHREADED), S_OK);
        CoUninitialize();
    });
}

TEST(ComTest, InitComHoldsComForItsLifetime) {
    OnFreshThread([] {
        {
            const COM::InitCOM com(COINIT_MULTITHREADED);
            EXPECT_TRUE(com.InitializedCOM());
            EXPECT_TRUE(COM::IsInitialized());
        }
        EXPECT_FALSE(COM::IsInitialized());
        // S_OK rather than S_FALSE shows that the guard left the thread fully uninitialized.
        EXPECT_EQ(CoInitializeEx(COINIT_APARTMENTTHREADED), S_OK);
        CoUninitialize();
    });
}

TEST(ComTest, OnlyIfNotYetLeavesASetUpThreadAlone) {
    OnFreshThread([] {
        ASSERT_EQ(CoInitializeEx(COINIT_MULTITHREADED), S_OK);
        {
            // With true, the guard finds the thread already set up, does nothing, and so undoes
            // nothing.
            const COM::InitCOM com(COINIT_APARTMENTTHREADED, true);
            EXPECT_FALSE(com.InitializedCOM());
        }
        EXPECT_TRUE(COM::IsInitialized());
        CoUninitialize();
        EXPECT_FALSE(COM::IsInitialized());
    });
}

TEST(ComTest, OtherModelRaisesItsCodeWithoutTheSetting) {
    OnFreshThread([] {
        ASSERT_EQ(CoInitializeEx(COINIT_MULTITHREADED), S_OK);
        try {
            COM::InitCOM com(COINIT_APARTMENTTHREADED);
            ADD_FAILURE() << "no exception";
        } catch (const CTavrinException& error) {
            EXPECT_EQ(error.GetHResult(), RPC_E_CHANGED_MODE);
            // The location names the constructor that raised.
            EXPECT_NE(error.GetLocation().find(L"Tavrin::COM::InitCOM::InitCOM"), std::wstring::npos);
        }
        CoUninitialize();
    });
}

// The setting is read once per process, so the case with it on runs in a fresh process of its own.
TEST(ComTest, SettingLetsInitComTakeOverAThreadOfTheOtherModel) {
    // The threadsafe style reruns the test binary for the child, which then reads the
    // configuration afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const TestSupport::TempFolder folder;
    TestSupport::WriteTextFile(folder / "settings.ini", "[COM\\TavrinTask]\nIgnoreCoInitializeExError=1\n");
    const TestSupport::ScopedEnvironment config("TAVRIN_CONFIG", (folder / "settings.ini").string());
    // Runs in the child, which leaves through exit: it removes its own copy of the folder itself.
    const auto takeOver = [&folder] {
        int result = 1;
        if (CoInitializeEx(COINIT_MULTITHREADED) == S_OK) {
            const COM::InitCOM com(COINIT_APARTMENTTHREADED);
            // 0 only when the guard reports it initialized and the thread then answers in the
            // apartment model with S_FALSE. The result is 2 otherwise, and 1 when the first call
            // failed.
            result = com.InitializedCOM() && CoInitializeEx(COINIT_APARTMENTTHREADED) == S_FALSE ? 0 : 2;
        }
        std::filesystem::remove_all(folder.Path());
        std::exit(result);
    };
    EXPECT_EXIT(takeOver(), ::testing::ExitedWithCode(0), "");
}
