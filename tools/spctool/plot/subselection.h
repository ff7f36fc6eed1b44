// The sub-files that `--sub` picks: indices and ranges such as "0,3-5".
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace Spctool::Plot {

class SubfileSelection {
public:
    // Items are separated by commas; an item is an index or a range "first-last" with first <= last.
    // Anything else, an empty list included, raises CTavrinException quoting the list.
    static SubfileSelection Parse(std::string_view list);

    bool Contains(std::size_t index) const noexcept;
    // The largest index picked.
    std::size_t Largest() const noexcept;

private:
    explicit SubfileSelection(std::vector<std::pair<std::size_t, std::size_t>> ranges);

    std::vector<std::pair<std::size_t, std::size_t>> m_ranges;
};

} // namespace Spctool::Plot
