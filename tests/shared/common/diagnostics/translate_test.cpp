/*
 * Checks that TranslateCurrentException, called inside a catch-all block, turns whatever exception
 * is in flight into a CTavrinException with an HRESULT, a message and a location. TranslateFrom
 * runs a throwing callable and translates in its catch block. A table pairs each thrown type with
 * the HRESULT and message it must give. Other tests cover boost error categories, keeping a
 * location set before the throw, letting unknown types escape, and the EmergencyReserve being
 * released after an out-of-memory translation.
 */
#include "diagnostics/tavrinexception.h"
#include "platform/atl.h"
#include "platform/mfc.h"

#include <boost/system/system_error.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

namespace Tavrin {
namespace {

using ::testing::HasSubstr;

CTavrinException TranslateFrom(const std::function<void()>& raise) {
    try {
        raise();
    } catch (...) {
        // Every case expects the location to contain this function name, unless the thrown
        // exception already carried a location of its own.
        return TranslateCurrentException("Test::Translate", "t.cpp", 9);
    }
    ADD_FAILURE() << "nothing was thrown";
    // ADD_FAILURE does not stop the test, so a default exception is returned and the caller's
    // expectations still run against it.
    return CTavrinException();
}

// One table row; name is streamed with each failed expectation so the failing row can be
// identified.
struct Case {
    const char* name;
    std::function<void()> raise;
    HRESULT hresult;
    std::wstring message;
};

TEST(TranslateCurrentException, EveryClause) {
    // The MFC rows throw heap pointers, so translation must catch by pointer. The std::exception
    // row holds byte 0xE9, which is not valid UTF-8 alone, yet U+00E9 is expected, so each such
    // byte must come through as the code point of the same value.
    const std::vector<Case> cases = {
        {"bad_alloc", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY, L"Out of memory - bad_alloc(STD)"},
        {"CMemoryException", [] { throw new Platform::CMemoryException(); }, E_OUTOFMEMORY,
         L"Out of memory - CMemoryException(MFC)"},
        {"CAtlException out of memory", [] { throw Platform::CAtlException(E_OUTOFMEMORY); }, E_OUTOFMEMORY,
         L"Out of memory - AtlException"},
        {"CAtlException", [] { throw Platform::CAtlException(E_POINTER); }, E_POINTER, L"Invalid pointer"},
        {"boost out of memory",
         [] { throw boost::system::system_error(12, boost::system::generic_category()); }, E_OUTOFMEMORY,
         L"Out of memory - Boost"},
        {"CTavrinException", [] { CTavrinException(L"own").Throw(); }, c_hrTavrinMessage, L"own"},
        {"long", [] { throw long{5}; }, MakeHResult(0x80070005), L"Permission denied"},
        {"_com_error", [] { throw Platform::_com_error(E_NOTIMPL); }, E_NOTIMPL, L"Not implemented"},
        {"wide string", [] { throw L"thrown text"; }, c_hrTavrinMessage, L"thrown text"},
        {"std::exception", [] { throw std::runtime_error("r\xE9sum\xE9"); }, c_hrTavrinMessage,
         L"r\u00E9sum\u00E9"},
        {"CException", [] { throw new Platform::CSimpleException(L"mfc says"); }, c_hrTavrinMessage,
         L"mfc says"},
        {"CException without message", [] { throw new Platform::CException(); }, c_hrTavrinMessage,
         L"Unspecific 'CException' type exception."},
    };
    for (const auto& c : cases) {
        const auto error = TranslateFrom(c.raise);
        EXPECT_EQ(error.GetHResult(), c.hresult) << c.name;
        EXPECT_EQ(error.GetMessage(), c.message) << c.name;
        EXPECT_THAT(error.GetLocation(), HasSubstr(L"Test::Translate")) << c.name;
    }
}

// Generic and system categories are translated separately: generic code 13 and system code 5 give
// different HRESULTs, and each message keeps that code's own text.
TEST(TranslateCurrentException, BoostErrorKeepsItsTextAndCode) {
    const auto error =
        TranslateFrom([] { throw boost::system::system_error(13, boost::system::generic_category()); });
    EXPECT_EQ(error.GetHResult(), MakeHResult(0x80070005));
    EXPECT_THAT(error.GetMessage(), HasSubstr(L"Permission denied"));
    const auto own =
        TranslateFrom([] { throw boost::system::system_error(5, boost::system::system_category()); });
    EXPECT_EQ(own.GetHResult(), MakeHResult(0x8007045D));
    EXPECT_THAT(own.GetMessage(), HasSubstr(L"Input/output error"));
}

TEST(TranslateCurrentException, NearerLocationStays) {
    // The location is set before the throw, and translation must not replace it with its own
    // function name.
    const auto error = TranslateFrom([] { CTavrinException(L"x").SetLocation(L"near").Throw(); });
    EXPECT_EQ(error.GetLocation(), L"near");
}

TEST(TranslateCurrentException, OtherExceptionsPassOn) {
    struct Unknown {};
    // The exception must escape the catch-all in TranslateFrom, so the translator rethrows types
    // it does not know.
    EXPECT_THROW(TranslateFrom([] { throw Unknown{}; }), Unknown);
}

TEST(TranslateCurrentException, OutOfMemoryReleasesTheReserve) {
    // The returned exception is ignored; only the side effect on the reserve is checked.
    TranslateFrom([] { throw std::bad_alloc(); });
    EXPECT_FALSE(EmergencyReserve::IsHeld());
}

} // namespace
} // namespace Tavrin
