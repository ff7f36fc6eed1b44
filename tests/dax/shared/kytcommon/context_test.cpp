/*
 * Tests Context: a new one has this computer's name, no user and the given description. Its time
 * is either the local time at construction or a timestamp given. Its With methods return a changed
 * copy and leave the source as it was.
 */
#include "context.h"

#include "platform/computername.h"

#include <gtest/gtest.h>

namespace Tavrin::Kyt::Common {
namespace {

using Platform::ToUInt64;

TEST(Context, NewContextIsThisComputerNow) {
    // Local times read just before and just after construction bracket the stamp the constructor
    // takes.
    const auto before = ToUInt64(Platform::GetLocalFileTime());
    const Context context(L"sample A");
    const auto after = ToUInt64(Platform::GetLocalFileTime());
    EXPECT_EQ(context.User, L"");
    EXPECT_EQ(context.Computer, Platform::GetComputerName());
    EXPECT_EQ(context.Description, L"sample A");
    EXPECT_GE(ToUInt64(context.Timestamp), before);
    EXPECT_LE(ToUInt64(context.Timestamp), after);
}

TEST(Context, TakesAnExplicitTimestamp) {
    const Context context(Platform::FileTimeFromUInt64(42), L"d");
    EXPECT_EQ(ToUInt64(context.Timestamp), 42U);
    EXPECT_EQ(context.Computer, Platform::GetComputerName());
    EXPECT_EQ(context.Description, L"d");
}

TEST(Context, CopiesWithChangeOneFieldOnly) {
    Context source(Platform::FileTimeFromUInt64(7), L"d");
    source.User = L"u";

    const auto renamed = source.WithComputer(L"lab1");
    EXPECT_EQ(renamed->Computer, L"lab1");
    EXPECT_EQ(renamed->User, L"u");
    EXPECT_EQ(renamed->Description, L"d");
    EXPECT_EQ(ToUInt64(renamed->Timestamp), 7U);

    const auto moved = source.WithTimestamp(Platform::FileTimeFromUInt64(9));
    EXPECT_EQ(ToUInt64(moved->Timestamp), 9U);
    EXPECT_EQ(moved->Computer, source.Computer);
    EXPECT_EQ(moved->User, L"u");
    EXPECT_EQ(moved->Description, L"d");

    // After both copies the source still has its own timestamp and computer, so each With method
    // copies rather than changes.
    EXPECT_EQ(ToUInt64(source.Timestamp), 7U);
    EXPECT_NE(source.Computer, L"lab1");
}

} // namespace
} // namespace Tavrin::Kyt::Common
