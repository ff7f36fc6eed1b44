/*
 * Maps language ids to "language_COUNTRY" names through one table, reads the user's language from
 * the environment and keeps per-thread locale and UI language ids. LanguageActivator ties these
 * together: it gives the chosen language unchanged to the string tables, and it sets the thread's
 * ids to the entry that stands for the language's primary language.
 */
#include "system/language.h"

#include "diagnostics/tavrinexception.h"
#include "system/registryaccess.h"

#include <array>
#include <cstdlib>
#include <string_view>

namespace Tavrin {

namespace {

struct Language {
    Text::LangId id;
    std::string_view name;
};

// The first entry of a primary language stands for it.
constexpr std::array c_languages{
    Language{0x0405, "cs_CZ"}, Language{0x0406, "da_DK"}, Language{0x0407, "de_DE"},
    Language{0x0807, "de_CH"}, Language{0x0C07, "de_AT"}, Language{0x0408, "el_GR"},
    Language{0x0409, "en_US"}, Language{0x0809, "en_GB"}, Language{0x0C0A, "es_ES"},
    Language{0x040A, "es_ES"}, Language{0x080A, "es_MX"}, Language{0x040B, "fi_FI"},
    Language{0x040C, "fr_FR"}, Language{0x080C, "fr_BE"}, Language{0x0C0C, "fr_CA"},
    Language{0x100C, "fr_CH"}, Language{0x040E, "hu_HU"}, Language{0x0410, "it_IT"},
    Language{0x0411, "ja_JP"}, Language{0x0412, "ko_KR"}, Language{0x0413, "nl_NL"},
    Language{0x0414, "nb_NO"}, Language{0x0415, "pl_PL"}, Language{0x0416, "pt_BR"},
    Language{0x0816, "pt_PT"}, Language{0x0418, "ro_RO"}, Language{0x0419, "ru_RU"},
    Language{0x041D, "sv_SE"}, Language{0x041F, "tr_TR"}, Language{0x0422, "uk_UA"},
    Language{0x0804, "zh_CN"}, Language{0x0404, "zh_TW"},
};

constexpr Text::LangId c_englishUnitedStates = 0x0409;
constexpr Text::LangId c_primaryMask = 0x03FF;
constexpr Text::LangId c_defaultSublanguage = 0x0400;

// Threads other than the one that runs LanguageActivator keep English (United States) until their
// own setters are called.
thread_local Text::LangId t_locale = c_englishUnitedStates;
thread_local Text::LangId t_uiLanguage = c_englishUnitedStates;

// The language of a locale name from the environment ("de_AT.UTF-8@euro"): the exact entry, else the
// entry that stands for its language.
std::optional<Text::LangId> LanguageOfLocaleName(std::string_view locale) {
    // Drops the codeset and modifier, so "de_AT.UTF-8@euro" becomes "de_AT" and is found exactly
    // as 0x0C07. "de_LU" has no entry and falls to the first "de" entry, 0x0407. "C" and "POSIX"
    // match nothing.
    locale = locale.substr(0, locale.find_first_of(".@"));
    for (const auto& entry : c_languages) {
        if (entry.name == locale) {
            return entry.id;
        }
    }
    const auto language = locale.substr(0, locale.find('_'));
    for (const auto& entry : c_languages) {
        if (entry.name.substr(0, entry.name.find('_')) == language) {
            return entry.id;
        }
    }
    return std::nullopt;
}

} // namespace

Text::LangId GetUserDefaultUILanguage() {
    // Only the first non-empty variable counts: with LC_ALL="C" and LANG="de_DE" the result is
    // English (United States), since LANG is never read.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') {
            return LanguageOfLocaleName(value).value_or(c_englishUnitedStates);
        }
    }
    return c_englishUnitedStates;
}

Text::LangId ConvertDefaultLocale(Text::LangId language) {
    // 0x0C07 has primary 0x07, whose first entry is 0x0407. 0x040A gives 0x0C0A, the first Spanish
    // entry. 0x0401 has no entry and gives 0x0400 | 0x01 = 0x0401.
    const Text::LangId primary = language & c_primaryMask;
    for (const auto& entry : c_languages) {
        if ((entry.id & c_primaryMask) == primary) {
            return entry.id;
        }
    }
    return static_cast<Text::LangId>(c_defaultSublanguage | primary);
}

std::string SystemLocaleName(Text::LangId language) {
    for (const auto& entry : c_languages) {
        if (entry.id == language) {
            return std::string(entry.name) + ".UTF-8";
        }
    }
    return {};
}

Text::LangId GetThreadLocale() noexcept {
    return t_locale;
}
void SetThreadLocale(Text::LangId language) noexcept {
    t_locale = language;
}
Text::LangId GetThreadUILanguage() noexcept {
    return t_uiLanguage;
}
void SetThreadUILanguage(Text::LangId language) noexcept {
    t_uiLanguage = language;
}

LanguageActivator::LanguageActivator() {
    try {
        const auto configured = Registry::ReadSettingUInt(L"Locale", L"LCID");
        // A value that is present but not a number raises, which leaves m_language at 0 and sets
        // nothing.
        m_language = configured ? static_cast<Text::LangId>(*configured) : GetUserDefaultUILanguage();
        Text::SetCurrentUiLanguage(m_language);

        // With 0x0C07 configured, messages keep 0x0C07 while the thread gets 0x0407.
        const Text::LangId locale = ConvertDefaultLocale(m_language);
        SetThreadUILanguage(locale);
        SetThreadLocale(locale);
    } catch (...) {
        m_failure = TAVRIN_TRANSLATE_CURRENT_EXCEPTION();
    }
}

} // namespace Tavrin
