// Loading the plug-in module as a host does leaves the C locale of the host's thread as it was.
#include "pluginregistration.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Tavrin::TestSupport::ScopedEnvironment;
using Tavrin::TestSupport::TempFolder;

// What a host thread sees of its C locale.
struct LocaleView {
    std::string number;
    std::string dateTime;
    std::string day;
    std::string codeset;
    locale_t locale;
};

LocaleView CurrentView() {
    char number[64];
    std::snprintf(number, sizeof number, "%f", 1234.5);
    return {number, ::nl_langinfo(D_T_FMT), ::nl_langinfo(DAY_1), ::nl_langinfo(CODESET),
            ::uselocale(nullptr)};
}

std::int32_t Ignore(PlugInContext /*context*/, PlugInRegistration /*registration*/) {
    return 0;
}

// A German locale compiled into the folder, for LOCPATH; false where the system cannot compile locales.
bool CompileGermanLocale(const std::filesystem::path& folder) {
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

bool SystemHasGermanLocale() {
    const locale_t system = ::newlocale(LC_TIME_MASK, "de_DE.UTF-8", nullptr);
    if (system == nullptr) {
        return false;
    }
    ::freelocale(system);
    return true;
}

TEST(ModuleLoad, LeavesTheLoadingThreadsLocaleAsTheHostSetIt) {
    const TempFolder folder;
    const ScopedEnvironment config("TAVRIN_CONFIG", (folder.Path() / "settings.ini").string());
    const ScopedEnvironment all("LC_ALL", "");
    const ScopedEnvironment messages("LC_MESSAGES", "");
    const ScopedEnvironment lang("LANG", "de_DE.UTF-8");
    const bool compiled = CompileGermanLocale(folder.Path());
    const ScopedEnvironment locales("LOCPATH", compiled ? folder.Path().string() : std::string());
    const bool german = compiled || SystemHasGermanLocale();
    // Without a German locale the host thread runs in C.UTF-8 of its own, which must stay its locale.
    locale_t hostLocale = german ? nullptr : ::newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
    if (hostLocale != nullptr) {
        ::uselocale(hostLocale);
    }
    const LocaleView before = CurrentView();

    void* module = ::dlopen(QUILLET_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    const auto registerPlugIns =
        reinterpret_cast<RegisterTavrinPlugInsFunction>(::dlsym(module, "RegisterTavrinPlugIns"));
    ASSERT_NE(registerPlugIns, nullptr);
    registerPlugIns(0, &Ignore);
    const LocaleView after = CurrentView();

    EXPECT_EQ(after.number, "1234.500000");
    EXPECT_EQ(after.number, before.number);
    EXPECT_EQ(after.dateTime, "%a %b %e %H:%M:%S %Y");
    EXPECT_EQ(after.dateTime, before.dateTime);
    EXPECT_EQ(after.day, "Sunday");
    EXPECT_EQ(after.codeset, before.codeset);
    EXPECT_EQ(after.locale, before.locale);
    if (hostLocale != nullptr) {
        EXPECT_EQ(after.locale, hostLocale);
        ::uselocale(LC_GLOBAL_LOCALE);
        ::freelocale(hostLocale);
    } else {
        EXPECT_EQ(after.locale, LC_GLOBAL_LOCALE);
    }
    ::dlclose(module);
}

} // namespace
