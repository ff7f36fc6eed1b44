/*
 * Checks how the user's language comes from the environment, and how a language maps to its
 * default locale and system locale name. It also checks how LanguageActivator applies the LCID
 * setting from the configuration file to the thread, keeping a failure instead of throwing. The
 * fixture points TAVRIN_CONFIG at a fresh settings file and restores the UI language afterwards.
 */
#include "system/language.h"

#include "support/tempfolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <langinfo.h>
#include <locale.h>
#include <thread>

using namespace Tavrin;

namespace {

class LanguageTest : public ::testing::Test {
protected:
    void TearDown() override { Text::SetCurrentUiLanguage(m_uiLanguage); }

    void Configure(const std::string& settings) {
        TestSupport::WriteTextFile(m_folder / "settings.ini", settings);
    }

    TestSupport::TempFolder m_folder;
    // Declared after m_folder because its initializer reads m_folder's path, and members are built
    // in declaration order.
    TestSupport::ScopedEnvironment m_config{"TAVRIN_CONFIG", (m_folder / "settings.ini").string()};
    // Saved when the fixture is built, before a test changes it, so TearDown can restore it.
    Text::LangId m_uiLanguage = Text::CurrentUiLanguage();
};

// A German locale of our own, compiled into a folder that LOCPATH names; false where the system cannot
// compile locales.
bool MakeGermanLocale(const std::filesystem::path& folder) {
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    // std::system returns the command's status, and 0 means localedef succeeded.
    return std::system(command.c_str()) == 0;
}

} // namespace

TEST_F(LanguageTest, UserLanguageFromTheEnvironment) {
    const struct {
        const char* lcAll;
        const char* lang;
        Text::LangId expected;
    } cases[] = {
        {"", "de_AT.UTF-8", 0x0C07},
        {"", "fr_FR", 0x040C},
        {"", "pt_BR.UTF-8@x", 0x0416},
        {"", "de_LU.UTF-8", 0x0407},
        {"ja_JP.UTF-8", "de_DE", 0x0411},
        {"", "C.UTF-8", 0x0409},
        {"", "", 0x0409},
    };
    // Cleared so that only LC_ALL and LANG decide, with LC_ALL winning over LANG. Codeset and
    // modifier are ignored, a region without its own code falls back to the language's default,
    // and C or nothing gives 0x0409.
    const TestSupport::ScopedEnvironment messages("LC_MESSAGES", "");
    for (const auto& c : cases) {
        const TestSupport::ScopedEnvironment all("LC_ALL", c.lcAll);
        const TestSupport::ScopedEnvironment lang("LANG", c.lang);
        EXPECT_EQ(GetUserDefaultUILanguage(), c.expected) << c.lcAll << " " << c.lang;
    }
}

TEST_F(LanguageTest, DefaultLocaleOfAPrimaryLanguage) {
    const struct {
        Text::LangId language;
        Text::LangId expected;
    } cases[] = {{0x0C07, 0x0407}, {0x0007, 0x0407}, {0x0009, 0x0409}, {0x0004, 0x0804}, {0x007F, 0x047F}};
    for (const auto& c : cases) {
        EXPECT_EQ(ConvertDefaultLocale(c.language), c.expected) << std::hex << c.language;
    }
    // 0x0C07 and the bare 0x0007 both lead to 0x0407, whose system name is de_DE.UTF-8; 0x047F has
    // no system name.
    EXPECT_EQ(SystemLocaleName(0x0407), "de_DE.UTF-8");
    EXPECT_EQ(SystemLocaleName(0x047F), "");
}

TEST_F(LanguageTest, SettingChoosesTheLanguageOfStringsAndOfTheThread) {
    Configure("[Locale]\nLCID=0x0C07\n");
    std::thread([] {
        const LanguageActivator activator;
        EXPECT_FALSE(activator.Failure().has_value());
        EXPECT_EQ(activator.Language(), 0x0C07);
        EXPECT_EQ(Text::CurrentUiLanguage(), 0x0C07);
        // The strings follow the exact setting, while the thread's locale and UI language take its
        // default, 0x0407.
        EXPECT_EQ(GetThreadLocale(), 0x0407);
        EXPECT_EQ(GetThreadUILanguage(), 0x0407);
    }).join();
}

TEST_F(LanguageTest, LocaleThatIsNotInstalledDoesNotStopLoading) {
    // 1031 is 0x0407. LOCPATH points at a folder with no compiled locales, so de_DE cannot be
    // found.
    Configure("[Locale]\nLCID=1031\n");
    const TestSupport::ScopedEnvironment nowhere("LOCPATH", m_folder.Path().string());
    std::thread([] {
        const LanguageActivator activator;
        EXPECT_FALSE(activator.Failure().has_value());
        EXPECT_EQ(activator.Language(), 0x0407);
        EXPECT_EQ(Text::CurrentUiLanguage(), 0x0407);
    }).join();
}

TEST_F(LanguageTest, FailureIsKeptNotRaised) {
    Configure("[Locale]\nLCID=German\n");
    const LanguageActivator activator;
    ASSERT_TRUE(activator.Failure().has_value());
    // The kept failure quotes the setting that could not be used.
    EXPECT_THAT(activator.Failure()->GetFullMessage(), ::testing::HasSubstr(L"LCID = German"));
}

TEST_F(LanguageTest, ActivationLeavesTheThreadsLocaleAlone) {
    if (!MakeGermanLocale(m_folder.Path())) {
        GTEST_SKIP() << "localedef cannot compile de_DE here";
    }
    Configure("[Locale]\nLCID=1031\n");
    const TestSupport::ScopedEnvironment locales("LOCPATH", m_folder.Path().string());
    std::thread([] {
        const LanguageActivator activator;
        EXPECT_EQ(activator.Language(), 0x0407);
        // Even with a real de_DE available, the thread stays on the global locale, so the C
        // library still gives English day names and date format.
        EXPECT_EQ(::uselocale(nullptr), LC_GLOBAL_LOCALE);
        EXPECT_STREQ(::nl_langinfo(DAY_1), "Sunday");
        EXPECT_STREQ(::nl_langinfo(D_T_FMT), "%a %b %e %H:%M:%S %Y");
    }).join();
}
