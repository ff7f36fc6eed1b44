// The language of the module: chosen from the settings or the user's environment when the module is
// loaded, kept for string resources, and set as the loading thread's locale.
#pragma once

#include "diagnostics/tavrinexception.h"
#include "text/tavrintext.h"

#include <locale.h>
#include <optional>
#include <string>
#include <thread>

namespace Tavrin {

// The user's language from the environment (LC_ALL, LC_MESSAGES, LANG, the first one set); English
// (United States) when none names a language of the table.
Text::LangId GetUserDefaultUILanguage();

// The language of the table with that primary language (the low 10 bits) that stands for it; the
// primary language with the default sublanguage when the table has none.
Text::LangId ConvertDefaultLocale(Text::LangId language);

// The system locale name of a language, "language_COUNTRY.UTF-8"; empty when the table has no such
// language.
std::string SystemLocaleName(Text::LangId language);

// The calling thread's language settings.
Text::LangId GetThreadLocale() noexcept;
void SetThreadLocale(Text::LangId language) noexcept;
Text::LangId GetThreadUILanguage() noexcept;
void SetThreadUILanguage(Text::LangId language) noexcept;

// Made once, as a static object of the module, on the thread that loads it. It takes the language from
// the setting "LCID" of the section "Locale", else the user's language, keeps it for string resources
// and sets the thread's language and its locale for collation, character types, money and time, never
// numbers. Only the loading thread's locale changes, never the process's; a locale that the system does
// not have leaves the thread's locale as it was. A failure is kept, never raised: it must not stop the
// module from loading.
class LanguageActivator {
public:
    LanguageActivator();
    LanguageActivator(const LanguageActivator&) = delete;
    LanguageActivator& operator=(const LanguageActivator&) = delete;
    // Gives the thread back its former locale when it is still the one set here.
    ~LanguageActivator();

    Text::LangId Language() const noexcept { return m_language; }
    // Whether the thread's locale was set.
    bool LocaleSet() const noexcept { return m_locale != nullptr; }
    const std::optional<CTavrinException>& Failure() const noexcept { return m_failure; }

private:
    Text::LangId m_language = 0;
    locale_t m_locale = nullptr;
    locale_t m_previous = nullptr;
    std::thread::id m_thread;
    std::optional<CTavrinException> m_failure;
};

} // namespace Tavrin
