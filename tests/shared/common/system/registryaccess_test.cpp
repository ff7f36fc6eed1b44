/*
 * Tests the Registry functions, which keep keys as sections and values as entries of an INI-style
 * settings file, and the GetINIInt and WriteINIString helpers. The fixture points TAVRIN_CONFIG at
 * settings.ini in a fresh folder, so every test starts without a settings file. The tests then
 * write or read that file directly to check its exact text.
 */
#include "support/raised.h"
#include "system/registryaccess.h"

#include "diagnostics/tavrinexception.h"
#include "support/tempfolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Tavrin;
using ::testing::HasSubstr;

namespace {

using TestSupport::Raised;

class RegistryTest : public ::testing::Test {
protected:
    TestSupport::TempFolder m_folder;
    // This initializer reads m_folder, which works only because m_folder is declared first.
    // Destruction runs in reverse, so the variable is restored before the folder is removed.
    TestSupport::ScopedEnvironment m_config{"TAVRIN_CONFIG", (m_folder / "settings.ini").string()};
};

} // namespace

TEST_F(RegistryTest, ValuesLiveInTheSettingsFileUnderTheKeyPath) {
    // The backslash key path becomes one bracketed section name, as the file text below shows.
    Registry::Key key = Registry::CreateKey(L"COM\\TavrinTask", Registry::AccessFlags::AllAccess);
    Registry::WriteProfileUInt(key, L"IgnoreCoInitializeExError", 1);
    EXPECT_EQ(Registry::GetProfileUInt(key, L"IgnoreCoInitializeExError"), 1U);
    EXPECT_EQ(TestSupport::ReadTextFile(m_folder / "settings.ini"),
              "[COM\\TavrinTask]\nIgnoreCoInitializeExError=1\n");

    Registry::CloseKey(key);
    EXPECT_FALSE(key.IsOpen());
    // A lower-case key and value name find the same section and entry, so names are matched
    // without regard to case.
    const auto reopened = Registry::OpenKey(L"com\\tavrintask", Registry::AccessFlags::Read);
    EXPECT_EQ(Registry::GetProfileUInt(reopened, L"ignorecoinitializeexerror"), 1U);
}

TEST_F(RegistryTest, SettingsReadDecimalAndHexadecimalAndMissingMeansDefault) {
    // Without a settings file, a missing setting is nullopt rather than an error.
    EXPECT_EQ(Registry::ReadSettingUInt(L"Locale", L"LCID"), std::nullopt);
    // The line after ';' is a comment and the spaces around '=' are trimmed. The 0x prefix reads
    // as hexadecimal, so 0x0407 gives 4*256+7 = 1031, the same value that Other holds in decimal.
    TestSupport::WriteTextFile(m_folder / "settings.ini",
                               "; user settings\n[Locale]\nLCID = 0x0407\nOther=1031\n");
    EXPECT_EQ(Registry::ReadSettingUInt(L"Locale", L"LCID"), 0x0407U);
    EXPECT_EQ(Registry::ReadSettingUInt(L"Locale", L"Other"), 1031U);
    EXPECT_EQ(Registry::ReadSettingUInt(L"Locale", L"Missing"), std::nullopt);
}

TEST_F(RegistryTest, ValueThatIsNoNumberIsRefused) {
    TestSupport::WriteTextFile(m_folder / "settings.ini", "[Locale]\nLCID=German\n");
    // A value that is no number throws, and the message quotes section\name = value.
    const auto error = Raised([] { Registry::ReadSettingUInt(L"Locale", L"LCID"); });
    EXPECT_THAT(error.GetFullMessage(), HasSubstr(L"Locale\\LCID = German"));
}

TEST_F(RegistryTest, MissingKeysAndValuesRaiseNotFound) {
    const auto missingKey = Raised([] { Registry::OpenKey(L"Nothing", Registry::AccessFlags::Read); });
    EXPECT_EQ(missingKey.GetHResult(), MakeHResult(0x80070002));
    EXPECT_THAT(missingKey.GetFullMessage(), HasSubstr(L"No such file or directory (Nothing)"));

    // CreateKey succeeds with read access, yet the value is absent, so the read below fails as not
    // found.
    const auto key = Registry::CreateKey(L"Locale", Registry::AccessFlags::Read);
    const auto missingValue = Raised([&] { Registry::GetProfileUInt(key, L"LCID"); });
    EXPECT_EQ(missingValue.GetHResult(), MakeHResult(0x80070002));
    // Deleting a key that does not exist gives the same HResult as opening it.
    EXPECT_EQ(Raised([] { Registry::DeleteSubKey(L"Nothing"); }).GetHResult(), MakeHResult(0x80070002));
}

TEST_F(RegistryTest, KeyOpenedForReadingCannotWrite) {
    const auto key = Registry::CreateKey(L"Locale", Registry::AccessFlags::Read);
    // Writing through a key opened for reading is refused with its own HResult.
    EXPECT_EQ(Raised([&] { Registry::WriteProfileUInt(key, L"LCID", 7); }).GetHResult(),
              MakeHResult(0x80070005));
}

TEST_F(RegistryTest, DeleteSubKeyRemovesTheKeyAndEverythingBelowIt) {
    // COMPANY starts with the letters COM but is not below it, so only [COM] and [COM\TavrinTask]
    // go.
    TestSupport::WriteTextFile(m_folder / "settings.ini",
                               "[COM]\na=1\n[COM\\TavrinTask]\nb=2\n[COMPANY]\nc=3\n");
    Registry::DeleteSubKey(L"COM");
    EXPECT_EQ(TestSupport::ReadTextFile(m_folder / "settings.ini"), "[COMPANY]\nc=3\n");
}

TEST_F(RegistryTest, BothViewsAtOnceFailTheCheck) {
    const auto error = Raised([] {
        // Each WOW64 flag alone is accepted, but asking for both views fails the check.
        Registry::OpenKey(L"Locale", Registry::AccessFlags::Read | Registry::AccessFlags::WOW64_32 |
                                         Registry::AccessFlags::WOW64_64);
    });
    EXPECT_EQ(error.GetHResult(), c_hrCheckFailed);
    EXPECT_THAT(
        error.GetFullMessage(),
        HasSubstr(L"'!((accessFlags & AccessFlags::WOW64_32) == AccessFlags::WOW64_32 && (accessFlags & "
                  L"AccessFlags::WOW64_64) == AccessFlags::WOW64_64)'"));
}

TEST_F(RegistryTest, IniIntegersAsTheProfileFunctionsReadThem) {
    // Trace of the cases: leading spaces and a sign are read ("-7"), text after the number is
    // ignored ("15 ms" gives 15), and no digits give 0 rather than the default. Only a missing
    // entry gives 99.
    TestSupport::WriteTextFile(m_folder / "app.ini", "[S]\nplain=42\nsigned= -7 \nunits=15 ms\ntext=abc\n");
    const std::wstring file = m_folder.Wide("app.ini");
    const struct {
        const wchar_t* entry;
        int expected;
    } cases[] = {{L"plain", 42}, {L"signed", -7}, {L"units", 15}, {L"text", 0}, {L"missing", 99}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetINIInt(L"S", c.entry, 99, file), c.expected) << c.entry;
    }
    // A missing section or a missing file also yields the default.
    EXPECT_EQ(GetINIInt(L"Other", L"plain", 5, file), 5);
    EXPECT_EQ(GetINIInt(L"S", L"plain", 5, m_folder.Wide("missing.ini")), 5);
}

TEST_F(RegistryTest, IniWriteKeepsEveryOtherLine) {
    // The existing value is replaced in place, a new entry goes to the end of its section, and a
    // new section goes to the end of the file. The comment and the blank line survive.
    TestSupport::WriteTextFile(m_folder / "app.ini", "; comment\n[S]\na=1\n\n[T]\nb=2\n");
    WriteINIString(L"S", L"a", L"10", m_folder.Wide("app.ini"));
    WriteINIString(L"T", L"c", L"3", m_folder.Wide("app.ini"));
    WriteINIString(L"U", L"d", L"4", m_folder.Wide("app.ini"));
    EXPECT_EQ(TestSupport::ReadTextFile(m_folder / "app.ini"),
              "; comment\n[S]\na=10\n\n[T]\nb=2\nc=3\n[U]\nd=4\n");
}

TEST_F(RegistryTest, IniFileWithoutFolderIsTheSettingsFolders) {
    // A bare file name resolves to the folder of the settings file that TAVRIN_CONFIG names.
    WriteINIString(L"S", L"a", L"1", L"app.ini");
    EXPECT_EQ(TestSupport::ReadTextFile(m_folder / "app.ini"), "[S]\na=1\n");
    EXPECT_EQ(GetINIInt(L"S", L"a", 0, L"app.ini"), 1);
}

TEST_F(RegistryTest, IniChecks) {
    const std::wstring file = m_folder.Wide("app.ini");
    // 261 characters is one over _MAX_PATH; 4096 fails the entry check because it requires fewer
    // than 4096.
    const std::wstring longName(261, L'a');
    const std::wstring longEntry(4096, L'e');
    const struct {
        std::wstring application;
        std::wstring entry;
        const wchar_t* condition;
    } cases[] = {
        {L"", L"a", L"'cstrApplication != _T(\"\")'"},
        {longName, L"a", L"'cstrApplication.GetLength() <= _MAX_PATH'"},
        {L"S", longEntry, L"'cstrEntry.GetLength() < 4096'"},
        {L"S", L"a\tb", L"'cstrEntry.Find('\\t') == -1'"},
    };
    for (const auto& c : cases) {
        const auto error = Raised([&] { WriteINIString(c.application, c.entry, L"v", file); });
        EXPECT_EQ(error.GetHResult(), c_hrCheckFailed);
        EXPECT_THAT(error.GetFullMessage(), HasSubstr(c.condition));
    }
    // Reading checks the application name just as writing does.
    EXPECT_THAT(Raised([&] { GetINIInt(L"", L"a", 0, file); }).GetFullMessage(),
                HasSubstr(L"cstrApplication != _T"));
    // None of the refused writes created the file.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "app.ini"));
}

TEST_F(RegistryTest, LineBreakCannotInjectEntries) {
    // A value with line breaks would add a section and an entry, so it is refused before anything
    // is written.
    const auto error = Raised([&] { WriteINIString(L"S", L"a", L"1\n[T]\nb=2", m_folder.Wide("app.ini")); });
    EXPECT_THAT(error.GetFullMessage(), HasSubstr(L"line break"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "app.ini"));
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
    const std::wstring file = m_folder.Wide("app.ini");
    std::vector<std::thread> writers;
    // Four threads each write ten distinct entries to one file. All 40 must read back, so no write
    // may overwrite another write's entries.
    for (int writer = 0; writer < 4; ++writer) {
        writers.emplace_back([&, writer] {
            for (int entry = 0; entry < 10; ++entry) {
                WriteINIString(L"S", L"w" + std::to_wstring(writer) + L"e" + std::to_wstring(entry),
                               std::to_wstring(entry), file);
            }
        });
    }
    for (auto& thread : writers) {
        thread.join();
    }
    for (int writer = 0; writer < 4; ++writer) {
        for (int entry = 0; entry < 10; ++entry) {
            EXPECT_EQ(
                GetINIInt(L"S", L"w" + std::to_wstring(writer) + L"e" + std::to_wstring(entry), -1, file),
                entry);
        }
    }
}
