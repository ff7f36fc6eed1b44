/*
 * Converts between wide text and a single-byte code page chosen per thread. A table is built once
 * per code page name by asking iconv for each of the 256 bytes, and kept in a process-wide map
 * behind a mutex; threads share tables through shared_ptr. Each thread keeps its own name and
 * table pointer, and fetches the table only at its first conversion. SetThreadAnsiCodePage fetches
 * the table before changing anything, so an unknown name raises and leaves the thread's setting as
 * it was.
 */
#include "platform/codepage.h"

#include "diagnostics/tavrinexception.h"
#include "platform/unicode.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace Tavrin::Platform {

namespace {

// One iconv conversion descriptor, closed on destruction.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : m_handle(iconv_open(to, from)) {}
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    ~IconvHandle() {
        if (Valid()) {
            iconv_close(m_handle);
        }
    }
    // iconv_open returns the value -1 cast to iconv_t when it cannot convert between the two
    // names.
    bool Valid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_handle; }

private:
    iconv_t m_handle;
};

// Decodes one byte sequence to one character; false when the code page has no mapping for it.
bool DecodeOne(iconv_t handle, std::string_view bytes, char32_t& out) {
    // Resets the descriptor's shift state, so an earlier byte cannot change how this one decodes.
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    // Room for two characters, so a byte that decodes to more than one leaves outLeft at zero and
    // is refused rather than cut short.
    char32_t result[2] = {};
    char* outPtr = reinterpret_cast<char*>(result);
    std::size_t outLeft = sizeof(result);
    if (iconv(handle, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
        outLeft != sizeof(char32_t)) {
        return false;
    }
    out = result[0];
    return true;
}

// A single-byte code page as two tables, built once from iconv.
struct CodePageTable {
    std::array<wchar_t, 256> toWide{};
    // emplace keeps an existing key, so when several bytes decode to the same character the lowest
    // of those bytes is the one encoded.
    std::unordered_map<wchar_t, char> toAnsi;
};

std::shared_ptr<const CodePageTable> BuildTable(const std::string& name) {
    const IconvHandle decoder("UTF-32LE", name.c_str());
    if (!decoder.Valid()) {
        CTavrinException(L"Unknown code page '%1'.")
            .WithArgs(FromUtf8(name))
            .SetLocation(TAVRIN_LOCATION())
            .Throw();
    }
    auto table = std::make_shared<CodePageTable>();
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        char32_t c = 0;
        if (DecodeOne(decoder.Get(), std::string_view(&byte, 1), c)) {
            table->toWide[static_cast<std::size_t>(b)] = static_cast<wchar_t>(c);
            table->toAnsi.emplace(static_cast<wchar_t>(c), byte);
        } else {
            table->toWide[static_cast<std::size_t>(b)] = static_cast<wchar_t>(0xFFFD);
        }
    }
    return table;
}

std::shared_ptr<const CodePageTable> TableFor(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const CodePageTable>> tables;
    const std::lock_guard lock(mutex);
    // operator[] inserts an empty pointer for a new name; if BuildTable throws, the entry stays
    // empty and the next call tries again.
    auto& entry = tables[name];
    if (!entry) {
        entry = BuildTable(name);
    }
    return entry;
}

struct ThreadCodePage {
    std::string name{c_defaultAnsiCodePage};
    std::shared_ptr<const CodePageTable> table;
};

thread_local ThreadCodePage t_codePage;

const CodePageTable& CurrentTable() {
    if (!t_codePage.table) {
        t_codePage.table = TableFor(t_codePage.name);
    }
    return *t_codePage.table;
}

} // namespace

std::string AnsiCodePage() {
    return t_codePage.name;
}

void SetThreadAnsiCodePage(std::string_view name) {
    std::string chosen = name.empty() ? std::string(c_defaultAnsiCodePage) : std::string(name);
    auto table = TableFor(chosen);
    t_codePage.name = std::move(chosen);
    t_codePage.table = std::move(table);
}

std::string ToAnsi(std::wstring_view text) {
    const auto& table = CurrentTable();
    std::string out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        // Shortcut for ASCII that applies only when the code page maps that byte to the same
        // character; for example L'A' (0x41) gives byte 0x41 without a map lookup. NUL always goes
        // through the map.
        if (c > 0 && c < 0x80 && table.toWide[static_cast<std::size_t>(c)] == c) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        const auto found = table.toAnsi.find(c);
        out.push_back(found != table.toAnsi.end() ? found->second : '?');
    }
    return out;
}

std::wstring FromAnsi(std::string_view text) {
    const auto& table = CurrentTable();
    std::wstring out;
    out.reserve(text.size());
    for (const char c : text) {
        // Cast to unsigned char so bytes 0x80 to 0xFF index entries 128 to 255.
        out.push_back(table.toWide[static_cast<unsigned char>(c)]);
    }
    return out;
}

} // namespace Tavrin::Platform
