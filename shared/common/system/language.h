// The language of the module: chosen from the settings or the user's environment when the module is
// loaded and kept for its string resources. The C locale stays as the host set it.
#pragma once

#include "diagnostics/tavrinexceptiontype.h"
#include "text/tavrintext.h"

#include <optional>
#include <string>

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
// the setting "LCID" of the section "Locale", else the user's language, and keeps it for the module's
// own messages and as the thread's language settings above. It never touches the C locale of the
// thread or the process (no setlocale, no uselocale): how the host formats numbers, dates and text is
// the host's. A failure is kept, never raised: it must not stop the module from loading.
class LanguageActivator {
public:
    LanguageActivator();

    Text::LangId Language() const noexcept { return m_language; }
    const std::optional<CTavrinException>& Failure() const noexcept { return m_failure; }

private:
    Text::LangId m_language = 0;
    std::optional<CTavrinException> m_failure;
};

} // namespace Tavrin
