/*
 * Tests RaiseUserMessage. Each message tested is raised as a CTavrinException with the shared
 * message result code and no source location. Its full text joins the number, the module prefix
 * and the message, with any argument put in.
 */
#include "usermessages.h"

#include "diagnostics/tavrinexception.h"

#include <gtest/gtest.h>

#include <string>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

// Returns the full message of the exception the lambda raises. A lambda that raises nothing adds a
// failure and yields an empty string; an exception of another type passes up to the test.
std::wstring MessageOf(auto&& raise) {
    try {
        raise();
    } catch (const CTavrinException& error) {
        EXPECT_FALSE(error.HasLocation());
        EXPECT_EQ(error.GetHResult(), c_hrTavrinMessage);
        return error.GetFullMessage();
    }
    ADD_FAILURE() << "nothing raised";
    return {};
}

TEST(UserMessages, CarryTheirNumberAndNoLocation) {
    EXPECT_EQ(MessageOf([] { RaiseUserMessage(UserMessage::UnknownXUnit); }),
              L"DaxErrorCode 42000: QuilletSPC - Unknown X unit.");
    EXPECT_EQ(MessageOf([] { RaiseUserMessage(UserMessage::UnknownYType); }),
              L"DaxErrorCode 42003: QuilletSPC - Unknown Y type.");
    EXPECT_EQ(MessageOf([] { RaiseUserMessage(UserMessage::CannotOpenForOutput, L"/data/a.spc"); }),
              L"DaxErrorCode 42004: QuilletSPC - Cannot open /data/a.spc for output.");
    // The percent sign comes out as written, so the argument is not read as a format.
    EXPECT_EQ(MessageOf([] { RaiseUserMessage(UserMessage::CannotOpenForReading, L"/data/100%.spc"); }),
              L"DaxErrorCode 42005: QuilletSPC - Cannot open /data/100%.spc for reading.");
    // Here the argument follows the text after a space and a line break, not inside the sentence.
    EXPECT_EQ(MessageOf([] { RaiseUserMessage(UserMessage::NoBinaryLog, L"b.spc"); }),
              L"DaxErrorCode 42006: QuilletSPC - SPC file does not contain a binary log. \nb.spc");
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
