/*
 * Tests that a check made deep in a helper, given a CheckSite taken in its caller, reports the
 * caller rather than the helper: the caller's qualified name, its source path and the line where
 * the site was taken. Operation takes the site and hands it to Helper, which, by the Fault it
 * receives, fails a plain, stated or explained check or throws its own exception located at the
 * site; each case's message must hold its own text and that location.
 */
#include "diagnostics/checksite.h"

#include "support/raised.h"

#include <gtest/gtest.h>

#include <string>

namespace Tavrin {
namespace SiteChecks {

int g_operationLine = 0;

enum class Fault { None, Plain, Stated, Explained, Located };

// A helper deep below the operation: what it raises names the operation.
void Helper(const CheckSite& site, Fault fault) {
    CheckConditionAt(site, fault != Fault::Plain);
    CheckConditionStatedAt(site, fault != Fault::Stated, "fault is not stated");
    CheckConditionExplainedAt(site, fault != Fault::Explained, L"The helper explains.");
    if (fault == Fault::Located) {
        CTavrinException(L"A fault of its own.").SetLocation(LocationOf(site)).Throw();
    }
}

void Operation(Fault fault) {
    // Set to the following line because the site macro records the line on which it stands.
    g_operationLine = __LINE__ + 1;
    const CheckSite site = TAVRIN_CHECK_SITE();
    Helper(site, fault);
}

} // namespace SiteChecks

namespace {

TEST(CheckSite, AHelpersFaultNamesTheOperationItsSourceAndLine) {
    using SiteChecks::Fault;
    const struct {
        Fault fault;
        std::wstring text;
    } cases[] = {
        {Fault::Plain, L"'fault != Fault::Plain'"},
        {Fault::Stated, L"'fault is not stated'"},
        {Fault::Explained, L"The helper explains."},
        {Fault::Located, L"A fault of its own."},
    };
    for (const auto& c : cases) {
        const std::wstring message = TestSupport::MessageOf([&] { SiteChecks::Operation(c.fault); });
        EXPECT_NE(message.find(c.text), std::wstring::npos) << message;
        EXPECT_NE(message.find(L"Function: 'Tavrin::SiteChecks::Operation()'   \n"
                               L"File: 'tests/shared/common/diagnostics/checksite_test.cpp'   \n"
                               L"Line: " +
                               std::to_wstring(SiteChecks::g_operationLine)),
                  std::wstring::npos)
            << message;
        EXPECT_EQ(message.find(L"Helper"), std::wstring::npos) << message;
    }
    // With Fault::None every check passes and nothing is thrown.
    EXPECT_NO_THROW(SiteChecks::Operation(Fault::None));
}

} // namespace
} // namespace Tavrin
