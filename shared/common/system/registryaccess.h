// Settings in the maker's registry area, and private profile (INI) files. The registry area is the
// settings file (platform/settings.h): a key below the maker's key is a section of it, named by the
// key's path ("COM\TavrinTask"), and a value is an entry of that section.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Tavrin::Registry {

enum class AccessFlags : std::uint32_t {
    QueryValue = 0x0001,
    SetValue = 0x0002,
    Read = 0x20019,
    Write = 0x20006,
    AllAccess = 0xF003F,
    WOW64_64 = 0x0100, // the 64-bit view
    WOW64_32 = 0x0200, // the 32-bit view
};

constexpr AccessFlags operator|(AccessFlags a, AccessFlags b) noexcept {
    return static_cast<AccessFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr AccessFlags operator&(AccessFlags a, AccessFlags b) noexcept {
    return static_cast<AccessFlags>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}

// An open key. Both views live in the same file on Linux; the flags choose what the key may do.
class Key {
public:
    Key() = default;
    bool IsOpen() const noexcept { return m_open; }
    const std::wstring& Path() const noexcept { return m_path; }
    AccessFlags Access() const noexcept { return m_access; }

private:
    Key(std::wstring path, AccessFlags access) : m_path(std::move(path)), m_access(access), m_open(true) {}
    friend Key OpenKey(const std::wstring& subKey, AccessFlags accessFlags);
    friend Key CreateKey(const std::wstring& subKey, AccessFlags accessFlags);
    friend void CloseKey(Key& key) noexcept;

    std::wstring m_path;
    AccessFlags m_access{};
    bool m_open = false;
};

// A key that does not exist raises "No such file or directory". Access flags may ask for one view at most.
Key OpenKey(const std::wstring& subKey, AccessFlags accessFlags);
// Opens the key, creating it when missing.
Key CreateKey(const std::wstring& subKey, AccessFlags accessFlags);
// Deletes the key with all keys below it; a missing key raises "No such file or directory".
void DeleteSubKey(const std::wstring& subKey);
void CloseKey(Key& key) noexcept;

// A 32-bit unsigned value, stored as decimal or "0x" hexadecimal text. A missing value, and text that is
// not such a number, raise CTavrinException.
std::uint32_t GetProfileUInt(const Key& key, const std::wstring& valueName);
// Needs a key opened with SetValue access.
void WriteProfileUInt(const Key& key, const std::wstring& valueName, std::uint32_t value);

// A setting of the module: nullopt when the file, the key or the value is missing, so that the caller
// takes its default.
std::optional<std::uint32_t> ReadSettingUInt(const std::wstring& subKey, const std::wstring& valueName);

} // namespace Tavrin::Registry

namespace Tavrin {

// The integer of an entry of a private profile file; defaultValue when the file, the section or the
// entry is missing, and 0 for text that does not begin with a number. A file name without a folder is
// taken from the settings file's folder, as the system folder is on the platform the module came from.
int GetINIInt(const std::wstring& cstrApplication, const std::wstring& cstrEntry, int defaultValue,
              const std::wstring& fileName);

// Writes an entry of a private profile file, creating the file, the section and the entry as needed.
void WriteINIString(const std::wstring& cstrApplication, const std::wstring& cstrEntry,
                    const std::wstring& value, const std::wstring& fileName);

} // namespace Tavrin
