/*
 * Keeps the module's registry-style settings as sections and entries of the settings file, and
 * reads and writes other INI files by name. Every call loads or updates the file anew. A Key only
 * records a section path and its access flags, so nothing stays open between calls. Failures are
 * raised with errno codes through Platform::RaiseErrno, with the key or value path as their text.
 */
#include "system/registryaccess.h"

#include "diagnostics/statedcheck.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "platform/settings.h"
#include "platform/systemerror.h"
#include "text/tavrintext.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cwctype>

namespace Tavrin::Registry {

namespace {

[[noreturn]] void RaiseErrno(int number, const std::wstring& what, const std::wstring& location) {
    Platform::RaiseErrno(number, what, location);
}

// At most one view may be asked for: WOW64_32 | WOW64_64 fails the check, while either view alone,
// or neither, passes.
void CheckAccessFlags(AccessFlags accessFlags) {
    CheckCondition(!((accessFlags & AccessFlags::WOW64_32) == AccessFlags::WOW64_32 &&
                     (accessFlags & AccessFlags::WOW64_64) == AccessFlags::WOW64_64));
}

std::optional<std::uint32_t> ParseUInt(std::wstring_view text) {
    int base = 10;
    // A "0x" prefix selects base 16 only when more text follows. "0x1F" reads 31, while "0x" alone
    // stays base 10 and fails at the 'x'.
    if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    std::string narrow;
    for (const wchar_t c : text) {
        // Non-ASCII characters are refused before narrowing, so a wide character cannot be cut
        // down to an ASCII digit.
        if (c > 0x7F) {
            return std::nullopt;
        }
        narrow += static_cast<char>(c);
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value, base);
    // from_chars takes no sign or blanks, and it reports a value above 4294967295 as out of range.
    // That case, trailing text or no digits at all yields nullopt.
    if (error != std::errc() || end != narrow.data() + narrow.size() || narrow.empty()) {
        return std::nullopt;
    }
    return value;
}

std::uint32_t ParseValue(const std::wstring& text, const std::wstring& path) {
    const auto value = ParseUInt(text);
    if (!value) {
        RaiseErrno(EINVAL, path + L" = " + text, TAVRIN_LOCATION());
    }
    return *value;
}

} // namespace

Key OpenKey(const std::wstring& subKey, AccessFlags accessFlags) {
    CheckAccessFlags(accessFlags);
    // The file is loaded here only to check that the section tree exists. The returned Key keeps
    // no file state.
    if (!Platform::LoadIniFile(Platform::SettingsFilePath()).HasSectionTree(subKey)) {
        RaiseErrno(ENOENT, subKey, TAVRIN_LOCATION());
    }
    return Key(subKey, accessFlags);
}

Key CreateKey(const std::wstring& subKey, AccessFlags accessFlags) {
    CheckAccessFlags(accessFlags);
    Platform::UpdateIniFile(Platform::SettingsFilePath(),
                            [&](Platform::IniDocument& document) { document.AddSection(subKey); });
    return Key(subKey, accessFlags);
}

void DeleteSubKey(const std::wstring& subKey) {
    bool found = false;
    Platform::UpdateIniFile(Platform::SettingsFilePath(), [&](Platform::IniDocument& document) {
        // The result is recorded inside the update, and the missing-key error is raised only after
        // the update has returned.
        found = document.HasSectionTree(subKey);
        document.RemoveSectionTree(subKey);
    });
    if (!found) {
        RaiseErrno(ENOENT, subKey, TAVRIN_LOCATION());
    }
}

void CloseKey(Key& key) noexcept {
    // The default Key is not open, so later value calls on it fail their open check.
    key = Key();
}

std::uint32_t GetProfileUInt(const Key& key, const std::wstring& valueName) {
    CheckCondition(key.IsOpen());
    const std::wstring path = key.Path() + L"\\" + valueName;
    // Access is checked before the file is read. Read (0x20019) has the QueryValue bit 0x1 and
    // Write (0x20006) lacks it, so a key opened for Write raises EACCES even for a value that is
    // present.
    if ((key.Access() & AccessFlags::QueryValue) != AccessFlags::QueryValue) {
        RaiseErrno(EACCES, path, TAVRIN_LOCATION());
    }
    const auto text = Platform::LoadIniFile(Platform::SettingsFilePath()).Get(key.Path(), valueName);
    if (!text) {
        RaiseErrno(ENOENT, path, TAVRIN_LOCATION());
    }
    return ParseValue(*text, path);
}

void WriteProfileUInt(const Key& key, const std::wstring& valueName, std::uint32_t value) {
    CheckCondition(key.IsOpen());
    if ((key.Access() & AccessFlags::SetValue) != AccessFlags::SetValue) {
        RaiseErrno(EACCES, key.Path() + L"\\" + valueName, TAVRIN_LOCATION());
    }
    Platform::UpdateIniFile(Platform::SettingsFilePath(), [&](Platform::IniDocument& document) {
        // The value is always written as decimal text, which ParseUInt reads back.
        document.Set(key.Path(), valueName, std::to_wstring(value));
    });
}

std::optional<std::uint32_t> ReadSettingUInt(const std::wstring& subKey, const std::wstring& valueName) {
    const auto text = Platform::LoadIniFile(Platform::SettingsFilePath()).Get(subKey, valueName);
    if (!text) {
        return std::nullopt;
    }
    // Only a missing value yields nullopt. Text that is present but not a number still raises
    // EINVAL.
    return ParseValue(*text, subKey + L"\\" + valueName);
}

} // namespace Tavrin::Registry

namespace Tavrin {

namespace {

constexpr std::size_t c_maxEntry = 4096;

std::wstring ProfilePath(const std::wstring& fileName) {
    const auto path = Platform::ToSystemPath(fileName);
    // A name with a folder, relative or absolute, is used as given. "app.ini" becomes app.ini in
    // the settings file's folder.
    if (path.has_parent_path()) {
        return fileName;
    }
    return Platform::FromSystemPath(Platform::ToSystemPath(Platform::SettingsFilePath()).parent_path() /
                                    path);
}

// The leading integer of text, as the profile functions read it: blanks, a sign, digits; 0 without digits.
int LeadingInt(std::wstring_view text) {
    std::size_t at = 0;
    while (at < text.size() && std::iswspace(text[at])) {
        ++at;
    }
    const bool negative = at < text.size() && text[at] == L'-';
    if (at < text.size() && (text[at] == L'-' || text[at] == L'+')) {
        ++at;
    }
    long long value = 0;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
        // Capping at INT_MAX + 1 keeps the sum from overflowing and lets the negative case reach
        // INT_MIN. "-99999999999" gives -2147483648, "99999999999" gives 2147483647, and "
        // -12abc" gives -12.
        value = std::min<long long>(value * 10 + (text[at] - L'0'), static_cast<long long>(INT_MAX) + 1);
    }
    value = negative ? -value : std::min<long long>(value, INT_MAX);
    return static_cast<int>(value);
}

} // namespace

int GetINIInt(const std::wstring& cstrApplication, const std::wstring& cstrEntry, int defaultValue,
              const std::wstring& fileName) {
    CheckConditionStated(!cstrApplication.empty(), "cstrApplication != _T(\"\")");
    CheckConditionStated(cstrApplication.size() <= Platform::c_maxPath,
                         "cstrApplication.GetLength() <= _MAX_PATH");
    const auto text = Platform::LoadIniFile(ProfilePath(fileName)).Get(cstrApplication, cstrEntry);
    // An entry that is present but empty or not numeric gives 0, not defaultValue.
    return text ? LeadingInt(*text) : defaultValue;
}

void WriteINIString(const std::wstring& cstrApplication, const std::wstring& cstrEntry,
                    const std::wstring& value, const std::wstring& fileName) {
    CheckConditionStated(!cstrApplication.empty(), "cstrApplication != _T(\"\")");
    CheckConditionStated(cstrApplication.size() <= Platform::c_maxPath,
                         "cstrApplication.GetLength() <= _MAX_PATH");
    CheckConditionStated(cstrEntry.size() < c_maxEntry, "cstrEntry.GetLength() < 4096");
    CheckConditionStated(cstrEntry.find(L'\t') == std::wstring::npos, "cstrEntry.Find('\\t') == -1");
    Platform::UpdateIniFile(ProfilePath(fileName), [&](Platform::IniDocument& document) {
        document.Set(cstrApplication, cstrEntry, value);
    });
}

} // namespace Tavrin
