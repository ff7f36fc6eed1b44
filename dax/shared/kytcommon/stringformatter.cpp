/*
 * Expands the format text by replacing each %d, %s or %b with the variable named at the same
 * position in InputVariables and each %% with one percent sign. Then, in path or file-name mode,
 * it replaces every character that such a name cannot hold.
 */
#include "stringformatter.h"

#include <array>
#include <cstring>

namespace Tavrin::Kyt::Common {

namespace {

constexpr std::wstring_view c_invalidInPath = L"<>\"|?*";
constexpr std::wstring_view c_invalidInFileName = L"<>\"|?*:/\\";

// Copies the variable's raw bytes into a zeroed buffer the size of T and reinterprets them as T.
template <typename T> T RawValue(const InputVariable& variable) {
    std::array<std::byte, sizeof(T)> bytes{};
    variable.CopyRawValue(bytes);
    T value{};
    std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
}

std::wstring VariableText(wchar_t placeholder, const InputVariable& variable) {
    switch (placeholder) {
    case L'd':
        return std::to_wstring(RawValue<std::int32_t>(variable));
    // At least two digits: 7 gives "07", 12 gives "12".
    case L'b': {
        const auto value = RawValue<std::uint8_t>(variable);
        return (value < 10 ? L"0" : L"") + std::to_wstring(value);
    }
    default:
        return variable.ToString();
    }
}

} // namespace

std::wstring StringFormatter::Format(const Common::InputVariables& variables) const {
    std::wstring_view rest = m_format;
    std::size_t next = 0;
    std::wstring out;
    while (!rest.empty()) {
        if (rest.front() != L'%') {
            const auto percent = rest.find(L'%');
            // A lone percent at the very end is kept as text with the rest instead of starting a
            // placeholder.
            if (percent == std::wstring_view::npos || percent == rest.size() - 1) {
                out.append(rest);
                break;
            }
            out.append(rest.substr(0, percent));
            rest.remove_prefix(percent);
            continue;
        }
        if (rest.size() == 1) {
            out.push_back(L'%');
            break;
        }
        const wchar_t kind = rest[1];
        if (kind == L'%') {
            out.push_back(L'%');
            rest.remove_prefix(2);
        } else if (kind == L'd' || kind == L's' || kind == L'b') {
            // Placeholders take names in order, and the index advances even when the name list
            // runs out or the variable is absent, so later placeholders keep their positions; such
            // a placeholder yields no text.
            if (next < InputVariables.size()) {
                if (const auto variable = variables.GetVariable(InputVariables[next])) {
                    out += VariableText(kind, *variable);
                }
            }
            ++next;
            rest.remove_prefix(2);
        } else {
            // An unknown letter after the percent keeps the percent; the letter is then copied as
            // plain text on the next pass.
            out.push_back(L'%');
            rest.remove_prefix(1);
        }
    }

    if ((ValidateStringAs != ValidateStringAsPath && ValidateStringAs != ValidateStringAsFileName) ||
        InvalidCharacterReplacement.empty()) {
        return out;
    }
    const std::wstring_view invalid =
        ValidateStringAs == ValidateStringAsPath ? c_invalidInPath : c_invalidInFileName;
    // Only the first character of the replacement is used, and control characters below 32 are
    // replaced as well as the listed ones.
    const wchar_t replacement = InvalidCharacterReplacement.front();
    for (wchar_t& c : out) {
        if ((c >= 0 && c < 32) || invalid.find(c) != std::wstring_view::npos) {
            c = replacement;
        }
    }
    return out;
}

} // namespace Tavrin::Kyt::Common
