// The process-wide registry of string tables that LoadStringResource searches.
#include "text/tavrintext.h"

#include "diagnostics/tavrinexception.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace Tavrin::Text {

namespace {

// One registered table. id is what its StringTable uses to find and remove it.
struct Entry {
    std::uint64_t id;
    std::wstring moduleName;
    LangId language;
    std::map<std::uint32_t, std::wstring> strings;
};

struct Registry {
    std::mutex mutex;
    std::vector<Entry> tables;
    std::uint64_t nextId = 1;
};

// The registry is made on first use, so tables registered from static objects find it ready.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// The language that LoadStringResource matches tables against, shared by all threads; English
// (United States) until set.
std::atomic<LangId> g_uiLanguage{0x0409};

struct LocaleEntry {
    LangId id;
    const wchar_t* name;
};

constexpr LocaleEntry c_locales[] = {
    {0x0405, L"cs-CZ"}, {0x0406, L"da-DK"}, {0x0407, L"de-DE"}, {0x0409, L"en-US"}, {0x0809, L"en-GB"},
    {0x040A, L"es-ES"}, {0x0C0A, L"es-ES"}, {0x040B, L"fi-FI"}, {0x040C, L"fr-FR"}, {0x0410, L"it-IT"},
    {0x0411, L"ja-JP"}, {0x0412, L"ko-KR"}, {0x0413, L"nl-NL"}, {0x0414, L"nb-NO"}, {0x0415, L"pl-PL"},
    {0x0416, L"pt-BR"}, {0x0816, L"pt-PT"}, {0x0419, L"ru-RU"}, {0x041D, L"sv-SE"}, {0x041F, L"tr-TR"},
    {0x0804, L"zh-CN"}, {0x0404, L"zh-TW"},
};

} // namespace

LangId CurrentUiLanguage() noexcept {
    return g_uiLanguage.load();
}
void SetCurrentUiLanguage(LangId language) noexcept {
    g_uiLanguage.store(language);
}

std::wstring LocaleName(LangId language) {
    for (const auto& entry : c_locales) {
        if (entry.id == language) {
            return entry.name;
        }
    }
    // Ids without a name show as hexadecimal, so 0x0C07 gives "0x0C07".
    return FormatPrintf(L"0x%04X", static_cast<unsigned>(language));
}

StringTable::StringTable(std::wstring moduleName, LangId language,
                         std::map<std::uint32_t, std::wstring> strings) {
    auto& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    // Ids come from a counter under the mutex, so each table removes only its own entry, even when
    // two share a module name and language.
    m_id = registry.nextId++;
    registry.tables.push_back(Entry{m_id, std::move(moduleName), language, std::move(strings)});
}

StringTable::~StringTable() {
    auto& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    std::erase_if(registry.tables, [this](const Entry& entry) { return entry.id == m_id; });
}

std::wstring LoadStringResource(std::uint32_t number) {
    // The language is read once, before locking, and holds for the whole search.
    const LangId language = CurrentUiLanguage();
    std::wstring searched;
    {
        auto& registry = TheRegistry();
        const std::lock_guard lock(registry.mutex);
        for (const auto& table : registry.tables) {
            // Tables are searched in registration order. The first table of the current language
            // or of c_languageNeutral that has the number wins, and each such table that lacks it
            // is named in the error.
            if (table.language != language && table.language != c_languageNeutral) {
                continue;
            }
            if (const auto found = table.strings.find(number); found != table.strings.end()) {
                return found->second;
            }
            searched += table.moduleName + L"\n";
        }
    }
    // This is reached only after the block has released the mutex, so building the error does not
    // hold it.
    CTavrinException::FromCode(
        c_hrCheckFailed,
        FormatString(L"Resource string %1 not found for locale '%2'.\n\nNone of these loaded "
                     L"modules contains this string resource:\n%3",
                     std::to_wstring(number), LocaleName(language), searched))
        .SetLocation(FormatLocation("Tavrin::Text::LoadStringResource", __FILE__, __LINE__))
        .Throw();
}

} // namespace Tavrin::Text
