/*
 * Parses a comma-separated list of sub-file indices and inclusive ranges into pairs, then answers
 * whether an index is picked and which index is largest. Parse is the only way to build a
 * selection, so each stored range has first <= last and there is at least one. Ranges may overlap
 * or repeat and are kept as given.
 */
#include "plot/subselection.h"

#include "diagnostics/tavrinexception.h"
#include "platform/unicode.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

namespace Spctool::Plot {

namespace {

// Digits only: from_chars takes no leading space or sign for an unsigned type, and the end check
// rejects trailing text, so "3x" and "" fail; a value beyond size_t fails with
// result_out_of_range.
std::optional<std::size_t> Index(std::string_view text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

[[noreturn]] void Refuse(std::string_view list, const wchar_t* why) {
    Tavrin::CTavrinException(L"The sub-file list \"%1\" is not valid: %2.")
        .WithArgs(Tavrin::Platform::FromUtf8(std::string(list)), std::wstring(why))
        .Throw();
}

} // namespace

SubfileSelection::SubfileSelection(std::vector<std::pair<std::size_t, std::size_t>> ranges)
    : m_ranges(std::move(ranges)) {}

SubfileSelection SubfileSelection::Parse(std::string_view list) {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::string_view rest = list;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        const std::size_t dash = item.find('-');
        const auto first = Index(item.substr(0, dash));
        // Without a dash the item is a range of one index. With one, all text after the first dash
        // must be an index, so "3-4-5" and "3-" fail.
        const auto last = dash == std::string_view::npos ? first : Index(item.substr(dash + 1));
        if (!first || !last) {
            Refuse(list, L"each item is an index or a range such as 3-5");
        }
        if (*first > *last) {
            Refuse(list, L"a range runs from its smaller index to its larger one");
        }
        ranges.emplace_back(*first, *last);
        if (comma == std::string_view::npos) {
            break;
        }
        // An empty item, as in "1,,2" or after a trailing comma, fails Index on the next pass.
        rest.remove_prefix(comma + 1);
    }
    return SubfileSelection(std::move(ranges));
}

bool SubfileSelection::Contains(std::size_t index) const noexcept {
    return std::any_of(m_ranges.begin(), m_ranges.end(),
                       [index](const auto& range) { return range.first <= index && index <= range.second; });
}

// Each range's second is its largest index, so the largest second is the answer: "0,3-5,2" gives
// 5.
std::size_t SubfileSelection::Largest() const noexcept {
    std::size_t largest = 0;
    for (const auto& range : m_ranges) {
        largest = std::max(largest, range.second);
    }
    return largest;
}

} // namespace Spctool::Plot
