/*
 * Tests that CLibrary loads a shared library by wide name, resolves functions through the typed
 * GetProcAddress, and reports failures as a CTavrinException with an HResult, arguments, message
 * and location. Raised runs a lambda and returns the exception it threw, so each failure case
 * inspects the exception afterwards.
 */
#include "support/raised.h"
#include "system/library.h"

#include "diagnostics/tavrinexception.h"
#include "text/tavrintext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Tavrin;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

using TestSupport::Raised;

} // namespace

TEST(LibraryTest, LoadsALibraryAndCallsItsFunction) {
    // libm.so.6 is the C math library, and cos(0.0) is exactly 1.0, so the call shows that the
    // resolved pointer really is cos.
    const CLibrary library(L"libm.so.6");
    ASSERT_TRUE(library.IsLoaded());
    // The template argument fixes the function type, so the returned pointer is called directly
    // without a cast.
    auto* cosine = library.GetProcAddress<double(double)>("cos");
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
}

TEST(LibraryTest, EmptyNameLoadsNothing) {
    // An empty name does not throw, unlike a file that cannot be found.
    EXPECT_FALSE(CLibrary(L"").IsLoaded());
}

TEST(LibraryTest, MissingLibraryNamesItAndTheLoadersReason) {
    // The construction sits inside the lambda so that Raised catches what the constructor throws.
    const auto error = Raised([] { CLibrary library(L"libquillet-missing.so"); });
    EXPECT_EQ(error.GetHResult(), MakeHResult(0x80439485));
    // Only the start of Arg2 is fixed, because the loader's reason that follows it is system text.
    EXPECT_THAT(error.GetArguments(), StartsWith(L"\nArg1: 'libquillet-missing.so'\nArg2: '"));
    EXPECT_THAT(error.GetFullMessage(), HasSubstr(L"libquillet-missing.so"));
    EXPECT_THAT(error.GetFullMessage(), HasSubstr(L"No such file"));
    EXPECT_THAT(error.GetLocation(), HasSubstr(L"Function: 'Tavrin::DynamicLibrary::Open()'"));
}

TEST(LibraryTest, MessageComesFromAModuleThatHasTheString) {
    // The table registered for module "host" supplies string 38021 while it lives, and the
    // exception's text fills %1 with the library name.
    const Text::StringTable table(L"host", Text::c_languageNeutral, {{38021, L"Library %1 missing."}});
    const auto error = Raised([] { CLibrary library(L"libquillet-missing.so"); });
    EXPECT_EQ(error.GetText(), L"Library libquillet-missing.so missing.");
    EXPECT_EQ(error.GetHResult(), MakeHResult(0x80439485));
}

TEST(LibraryTest, MissingFunctionRaisesTheLoadersReason) {
    const CLibrary library(L"libm.so.6");
    // The lambda captures by reference because the library is a local that must stay loaded during
    // the lookup.
    const auto error = Raised([&] { library.GetProcAddress<void()>("no_such_function_here"); });
    EXPECT_THAT(error.GetFullMessage(), HasSubstr(L"no_such_function_here"));
    EXPECT_TRUE(error.HasLocation());
}

TEST(LibraryTest, FunctionLookUpChecks) {
    // Loaded as a data file, the library is resource-only, so looking up any function fails the
    // first check below.
    const CLibrary resources(L"libm.so.6", true, LOAD_LIBRARY_AS_DATAFILE);
    const CLibrary code(L"libm.so.6");
    const struct {
        const CLibrary* library;
        const char* name;
        const wchar_t* condition;
    } cases[] = {
        {&resources, "cos", L"'!IsResourceOnly(hModule)'"},
        {&code, "", L"'cstrProcName != L\"\"'"},
    };
    for (const auto& c : cases) {
        const auto error = Raised([&] { c.library->GetProcAddress<void()>(c.name); });
        EXPECT_EQ(error.GetHResult(), c_hrCheckFailed);
        EXPECT_THAT(error.GetFullMessage(), HasSubstr(c.condition));
        EXPECT_THAT(error.GetLocation(), HasSubstr(L"Tavrin::DynamicLibrary::GetProcAddr"));
    }
}

TEST(LibraryTest, MovedLibraryStaysLoadedWithItsNewOwner) {
    CLibrary first(L"libm.so.6");
    CLibrary second(std::move(first));
    // After the move the source reports that it is not loaded, so only the new owner holds the
    // handle.
    EXPECT_FALSE(first.IsLoaded()); // NOLINT(bugprone-use-after-move): the move empties it
    ASSERT_TRUE(second.IsLoaded());
    EXPECT_DOUBLE_EQ(second.GetProcAddress<double(double)>("sqrt")(4.0), 2.0);
}
