/*
 * Tests QualifiedFunctionName, which takes a compiler's pretty function signature and keeps only
 * the qualified name. It drops the return type, the parameters, the cv and ref qualifiers and the
 * "[with T = ...]" suffix, keeps template arguments in the scope as in Archive<T>, puts a space
 * between operator and its symbol, and returns a bare name such as main unchanged.
 */
#include "diagnostics/tavrinexception.h"

#include <gtest/gtest.h>

namespace Tavrin {
namespace {

TEST(QualifiedFunctionName, FromPrettyNames) {
    struct Case {
        const char* pretty;
        const char* expected;
    };
    const Case cases[] = {
        {"std::wstring Tavrin::Kyt::QuilletSpc::QuilletSpcImpl::Load(std::wstring)",
         "Tavrin::Kyt::QuilletSpc::QuilletSpcImpl::Load"},
        {"void Tavrin::Kyt::Common::Archive<T>::Add(const std::wstring&) [with T = "
         "Tavrin::Kyt::Common::XmlReader]",
         "Tavrin::Kyt::Common::Archive<T>::Add"},
        {"std::ostream& Tavrin::Kyt::Common::operator<<(std::ostream&, const Tavrin::Kyt::Common::Spectrum&)",
         "Tavrin::Kyt::Common::operator <<"},
        {"std::istream& Tavrin::Kyt::Common::operator>>(std::istream&, Tavrin::Kyt::Common::Spectrum&)",
         "Tavrin::Kyt::Common::operator >>"},
        {"bool X::operator()(int) const", "X::operator ()"},
        {"X::operator bool() const", "X::operator bool"},
        {"std::map<int, int> Y::Z::Get() const &", "Y::Z::Get"},
        {"const char* Tavrin::Name(int (*)(int))", "Tavrin::Name"},
        {"Tavrin::Kyt::Common::Spectrum::Spectrum()", "Tavrin::Kyt::Common::Spectrum::Spectrum"},
        {"main", "main"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QualifiedFunctionName(c.pretty), c.expected) << c.pretty;
    }
}

} // namespace
} // namespace Tavrin
