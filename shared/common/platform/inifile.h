// INI files: the stand-in of the maker's registry area and of private profile files. Sections in
// brackets, "key=value" lines, comments after ';' or '#'. Section and key names compare without regard
// to case; every line that a change does not touch is kept as it was.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tavrin::Platform {

class IniDocument {
public:
    // Text in UTF-8.
    static IniDocument Parse(std::string_view text);
    std::string ToText() const;

    // The value with surrounding blanks removed; nullopt when the section or key is missing.
    std::optional<std::wstring> Get(std::wstring_view section, std::wstring_view key) const;
    // Sets the key, adding the section and the key where they are missing. Text with a line break is
    // refused, as it would become lines of its own.
    void Set(std::wstring_view section, std::wstring_view key, std::wstring_view value);
    void Remove(std::wstring_view section, std::wstring_view key);

    // Whether the section, or a section below it ("section\sub"), is present.
    bool HasSectionTree(std::wstring_view section) const;
    void AddSection(std::wstring_view section);
    // Removes the section and every section below it.
    void RemoveSectionTree(std::wstring_view section);

private:
    struct Section {
        std::wstring name; // empty for the lines before the first section
        std::vector<std::wstring> lines;
    };

    const Section* Find(std::wstring_view section) const;
    Section* Find(std::wstring_view section);

    std::vector<Section> m_sections{Section{}};
};

// The document in the file; an empty one when the file does not exist.
IniDocument LoadIniFile(const std::wstring& path);

// Applies change to the file's document under an exclusive lock and replaces the file with the result,
// creating the file and its folders when missing.
void UpdateIniFile(const std::wstring& path, const std::function<void(IniDocument&)>& change);

} // namespace Tavrin::Platform
