/*
 * Holds an INI file as a list of sections, each keeping its raw lines, so that a rewrite keeps
 * comments, order and unrecognised lines as they were. Parse splits UTF-8 text on line feeds. Find
 * and HasSectionTree start after the first section, which collects lines that come before any
 * header. Section and key names match case-insensitively through towupper. LoadIniFile reads under
 * a shared lock. UpdateIniFile reads, changes and writes back under one exclusive lock.
 */
#include "platform/inifile.h"

#include "diagnostics/tavrinexception.h"
#include "platform/filelock.h"
#include "platform/filereplace.h"
#include "platform/unicode.h"

#include <algorithm>
#include <cwctype>

namespace Tavrin::Platform {

namespace {

// Carriage returns are trimmed too, so CRLF lines parse like LF lines. All-blank text gives an
// empty view.
std::wstring_view Trim(std::wstring_view text) {
    const auto first = text.find_first_not_of(L" \t\r");
    if (first == std::wstring_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(L" \t\r");
    return text.substr(first, last - first + 1);
}

bool SameName(std::wstring_view a, std::wstring_view b) {
    return std::ranges::equal(a, b,
                              [](wchar_t x, wchar_t y) { return std::towupper(x) == std::towupper(y); });
}

// The section name of a header line "[name]", or nullopt.
std::optional<std::wstring_view> HeaderName(std::wstring_view line) {
    const auto trimmed = Trim(line);
    // Example: "  [Main] ; x" gives "Main"; text after the first closing bracket is ignored.
    if (trimmed.size() < 2 || trimmed.front() != L'[') {
        return std::nullopt;
    }
    const auto close = trimmed.find(L']');
    if (close == std::wstring_view::npos) {
        return std::nullopt;
    }
    return Trim(trimmed.substr(1, close - 1));
}

// The key and value of a "key=value" line, or nullopt for comments and other lines.
std::optional<std::pair<std::wstring_view, std::wstring_view>> Entry(std::wstring_view line) {
    const auto trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == L';' || trimmed.front() == L'#') {
        return std::nullopt;
    }
    const auto equals = trimmed.find(L'=');
    if (equals == std::wstring_view::npos) {
        return std::nullopt;
    }
    // Only the first = splits, so the value may contain more; for example, "a = b=c" gives the key
    // a and the value b=c.
    return std::pair{Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
}

bool IsBelow(std::wstring_view name, std::wstring_view section) {
    // Example: "A\B" is below "a", but "AB" and "A" are not; only a backslash separates levels.
    return name.size() > section.size() && name[section.size()] == L'\\' &&
           SameName(name.substr(0, section.size()), section);
}

// A line break would turn one name or value into several lines of the file.
void RefuseLineBreak(std::wstring_view text) {
    if (text.find_first_of(L"\r\n") != std::wstring_view::npos) {
        CTavrinException(L"A line break cannot be stored in an INI file: %1")
            .WithArgs(std::wstring(text))
            .SetLocation(TAVRIN_LOCATION())
            .Throw();
    }
}

} // namespace

IniDocument IniDocument::Parse(std::string_view text) {
    IniDocument document;
    const std::wstring wide = FromUtf8(text);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
        const auto end = rest.find(L'\n');
        const auto line = rest.substr(0, end);
        // A trailing line feed leaves rest empty, so it adds no empty line at the end.
        rest = end == std::wstring_view::npos ? std::wstring_view() : rest.substr(end + 1);
        if (const auto name = HeaderName(line)) {
            // The header line is kept as the section's first line, so ToText writes it out
            // unchanged.
            document.m_sections.push_back(Section{std::wstring(*name), {std::wstring(line)}});
        } else {
            document.m_sections.back().lines.emplace_back(line);
        }
    }
    return document;
}

std::string IniDocument::ToText() const {
    std::wstring text;
    for (const auto& section : m_sections) {
        for (const auto& line : section.lines) {
            text += line;
            // Every line ends in a line feed, so a file that lacked a final one gains it. Carriage
            // returns stay inside the lines.
            text += L'\n';
        }
    }
    return ToUtf8(text);
}

const IniDocument::Section* IniDocument::Find(std::wstring_view section) const {
    const auto found = std::ranges::find_if(m_sections.begin() + 1, m_sections.end(),
                                            [&](const Section& s) { return SameName(s.name, section); });
    return found == m_sections.end() ? nullptr : &*found;
}

IniDocument::Section* IniDocument::Find(std::wstring_view section) {
    return const_cast<Section*>(std::as_const(*this).Find(section));
}

std::optional<std::wstring> IniDocument::Get(std::wstring_view section, std::wstring_view key) const {
    const Section* found = Find(section);
    if (found == nullptr) {
        return std::nullopt;
    }
    for (const auto& line : found->lines) {
        // The first matching key wins; later duplicates are not seen.
        if (const auto entry = Entry(line); entry && SameName(entry->first, key)) {
            return std::wstring(entry->second);
        }
    }
    return std::nullopt;
}

void IniDocument::Set(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
    RefuseLineBreak(key);
    RefuseLineBreak(value);
    // AddSection makes a missing section first, so the Find below does not come back null.
    AddSection(section);
    Section* found = Find(section);
    std::wstring line = std::wstring(key) + L"=" + std::wstring(value);
    for (auto& existing : found->lines) {
        // Only the first matching line is replaced, in place, so it keeps its position. A new key
        // goes at the end of the section.
        if (const auto entry = Entry(existing); entry && SameName(entry->first, key)) {
            existing = std::move(line);
            return;
        }
    }
    found->lines.push_back(std::move(line));
}

void IniDocument::Remove(std::wstring_view section, std::wstring_view key) {
    if (Section* found = Find(section)) {
        std::erase_if(found->lines, [&](const std::wstring& line) {
            const auto entry = Entry(line);
            return entry && SameName(entry->first, key);
        });
    }
}

bool IniDocument::HasSectionTree(std::wstring_view section) const {
    return std::ranges::any_of(m_sections.begin() + 1, m_sections.end(), [&](const Section& s) {
        return SameName(s.name, section) || IsBelow(s.name, section);
    });
}

void IniDocument::AddSection(std::wstring_view section) {
    RefuseLineBreak(section);
    if (Find(section) == nullptr) {
        m_sections.push_back(Section{std::wstring(section), {L"[" + std::wstring(section) + L"]"}});
    }
}

void IniDocument::RemoveSectionTree(std::wstring_view section) {
    std::erase_if(m_sections, [&](const Section& s) {
        // A section with an empty name is never removed.
        return !s.name.empty() && (SameName(s.name, section) || IsBelow(s.name, section));
    });
}

IniDocument LoadIniFile(const std::wstring& path) {
    std::error_code error;
    const auto lock =
        FileLock::Open(path, FileAccess::Read, FileDisposition::OpenExisting, LockKind::Shared, error);
    if (!lock) {
        // A missing file reads as an empty document; any other failure raises.
        if (error == std::errc::no_such_file_or_directory) {
            return {};
        }
        RaiseFileError(error, path, TAVRIN_LOCATION());
    }
    return IniDocument::Parse(ReadAll(lock->File()));
}

void UpdateIniFile(const std::wstring& path, const std::function<void(IniDocument&)>& change) {
    const auto systemPath = ToSystemPath(path);
    std::error_code error;
    if (systemPath.has_parent_path()) {
        std::filesystem::create_directories(systemPath.parent_path(), error);
    }
    const auto lock =
        FileLock::Open(path, FileAccess::ReadWrite, FileDisposition::OpenAlways, LockKind::Exclusive, error);
    if (!lock) {
        RaiseFileError(error, path, TAVRIN_LOCATION());
    }
    const std::string content = ReadAll(lock->File());
    IniDocument document = IniDocument::Parse(content);
    // Nothing is written until change returns, so a throwing change leaves the content of an
    // existing file untouched.
    try {
        change(document);
    } catch (...) {
        // A file made empty by this call goes again, as it was not there before.
        if (content.empty()) {
            std::filesystem::remove(systemPath, error);
        }
        throw;
    }
    // The exclusive lock is still held here and is handed to ReplaceFileContent.
    ReplaceFileContent(path, document.ToText(), &*lock);
}

} // namespace Tavrin::Platform
