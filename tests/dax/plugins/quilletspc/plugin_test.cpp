/*
 * Unit tests of the plug-in's registration entry point, its two factories, the parameter handling
 * of QuilletSpcImpl and the cloning of SaveSpectrumParametersSpc. RegisterPlugIns is driven
 * through the Record callback, which checks the context it is handed and returns answers set up in
 * advance. The callback keeps its state in two globals, so each test that uses it must reset
 * g_received and g_answers before calling RegisterPlugIns.
 */
#include "diagnostics/tavrinexception.h"
#include "plugin.h"
#include "quilletspcimpl.h"
#include "savespectrumparametersspc.h"
#include "spectrum.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// One callback call. Category and format are copied into strings, but className keeps the pointer
// it was given, so the test compares it only while that text is still alive.
struct Received {
    std::wstring category;
    std::wstring format;
    const wchar_t* className;
    PlugInFactory factory;
};

// Filled by Record in call order and read after RegisterPlugIns returns.
std::vector<Received> g_received;
// The value Record returns on its n-th call.
std::vector<std::int32_t> g_answers;

std::int32_t Record(PlugInContext context, PlugInRegistration registration) {
    EXPECT_EQ(context, PlugInContext{0xC0FFEE});
    g_received.push_back(
        {registration.category, registration.format, registration.className, registration.factory});
    // at() throws std::out_of_range when the callback is called more often than answers were
    // prepared, which makes an extra registration fail the test.
    const auto answer = g_answers.at(g_received.size() - 1);
    return answer;
}

TEST(RegisterPlugIns, CallsBackTwiceAndReturnsTheSecondAnswer) {
    g_received.clear();
    g_answers = {0, 7};
    // The answers are 0 and then 7, and RegisterPlugIns returns 7, the answer to the second
    // registration.
    EXPECT_EQ(RegisterPlugIns(0xC0FFEE, &Record), 7);
    ASSERT_EQ(g_received.size(), 2U);
    EXPECT_EQ(g_received[0].category, L"Quillet");
    EXPECT_EQ(g_received[0].format, L"Spc");
    EXPECT_EQ(g_received[0].className, nullptr);
    EXPECT_EQ(g_received[1].category, L"SaveSpectrumParameters");
    EXPECT_EQ(g_received[1].format, L"Spc");
    EXPECT_STREQ(g_received[1].className, L"SaveSpectrumParametersSpc");
}

TEST(Factories, MakeObjectsWithTheirDefaults) {
    // The factory returns an untyped pointer that the caller owns; it is cast back to QuilletBase
    // and held by unique_ptr so that it is freed.
    const std::unique_ptr<Common::QuilletBase> io(static_cast<Common::QuilletBase*>(CreateQuilletSpc()));
    const auto parameters = std::dynamic_pointer_cast<SaveSpectrumParametersSpc>(io->GetParameters());
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(parameters->SpectrumFormat, SpectrumFormatCommonX);
    EXPECT_FALSE(parameters->Append);
    EXPECT_FALSE(parameters->SafeAppendMode);

    const std::unique_ptr<Common::SaveSpectrumParametersBase> made(
        static_cast<Common::SaveSpectrumParametersBase*>(CreateSaveSpectrumParametersSpc()));
    EXPECT_EQ(made->GetTypeName(), L"SaveSpectrumParametersSpc");
    EXPECT_EQ(made->GetFileIo(), L"Spc");
}

class OtherParameters final : public Common::SaveSpectrumParametersBase {};

TEST(QuilletSpcImpl, SetParametersRefusesWhatIsNotSpcAndKeepsThePrevious) {
    QuilletSpcImpl io;
    const auto before = io.GetParameters();
    // Both a null pointer and parameters of another plug-in's type must be refused.
    for (const auto& refused : std::vector<std::shared_ptr<Common::SaveSpectrumParametersBase>>{
             nullptr, std::make_shared<OtherParameters>()}) {
        try {
            io.SetParameters(refused);
            ADD_FAILURE() << "accepted";
        } catch (const Tavrin::CTavrinException& error) {
            // A foreign type gives the same NULL message as nullptr, so the message alone cannot
            // tell the two cases apart.
            EXPECT_THAT(error.GetFullMessage(), StartsWith(L"This pointer is NULL:\n\n   'sp'"));
            EXPECT_THAT(error.GetLocation(),
                        HasSubstr(L"Tavrin::Kyt::QuilletSpc::QuilletSpcImpl::SetParameters"));
        }
        // A refused call must leave the previously set object in place, compared by pointer.
        EXPECT_EQ(io.GetParameters(), before);
    }
}

TEST(QuilletSpcImpl, SharesTheParametersWithTheCaller) {
    QuilletSpcImpl io;
    const auto mine = std::make_shared<SaveSpectrumParametersSpc>();
    // SetParameters keeps the caller's shared_ptr itself: a change made through GetParameters
    // shows up in the caller's object.
    io.SetParameters(mine);
    EXPECT_EQ(io.GetParameters(), mine);
    io.GetParameters()->MaximumFileSize = 1000;
    EXPECT_EQ(mine->MaximumFileSize, 1000);
}

TEST(QuilletSpcImpl, ParametersAreSetAndReadFromTwoThreadsAtOnce) {
    QuilletSpcImpl io;
    const std::array choices{std::make_shared<SaveSpectrumParametersSpc>(),
                             std::make_shared<SaveSpectrumParametersSpc>()};
    io.SetParameters(choices[0]);
    // Counts every read that returned neither of the two objects, such as a pointer that was torn
    // or already freed.
    std::atomic<int> strangers = 0;
    const auto setAndRead = [&](std::size_t first) {
        for (std::size_t round = 0; round < 2000; ++round) {
            io.SetParameters(choices.at((first + round) % 2));
            const auto seen = io.GetParameters();
            if (seen != choices[0] && seen != choices[1]) {
                ++strangers;
            }
        }
    };

    // The two threads start on opposite choices, so on every round they set different objects
    // while the other thread is reading.
    std::thread other(setAndRead, 1);
    setAndRead(0);
    other.join();

    EXPECT_EQ(strangers, 0);
    EXPECT_THAT(io.GetParameters(), testing::AnyOf(choices[0], choices[1]));
}

TEST(SaveSpectrumParametersSpc, CloneSharesTheFormatters) {
    SaveSpectrumParametersSpc original;
    original.SpectrumFormat = SpectrumFormatOwnX;
    original.SafeAppendMode = true;
    original.MaximumFileSize = 4096;
    original.Name->SetFormat(L"n");
    // Clone copies the value fields, but Name and Folder come back as the same formatter objects.
    // A change to the clone's formatter therefore also changes the original's.
    const auto copy = std::dynamic_pointer_cast<SaveSpectrumParametersSpc>(original.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->SpectrumFormat, SpectrumFormatOwnX);
    EXPECT_TRUE(copy->SafeAppendMode);
    EXPECT_EQ(copy->MaximumFileSize, 4096);
    EXPECT_EQ(copy->Name, original.Name);
    EXPECT_EQ(copy->Folder, original.Folder);
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
