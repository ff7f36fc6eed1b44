#include "spcextension.h"

#include "diagnostics/tavrinexception.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace Tavrin::Kyt::QuilletSpc {

namespace {

constexpr std::size_t c_maxPath = 260;

bool HasExtension(std::wstring_view name) {
    bool extension = false;
    for (const wchar_t c : name) {
        if (c == L'/' || c == L' ') {
            extension = false;
        } else if (c == L'.') {
            extension = true;
        }
    }
    return extension;
}

} // namespace

std::wstring AddSpcExtension(std::wstring name) {
    name.resize(std::min(name.size(), name.find(L'\0')));
    // Cutting a longer name would name another file.
    if (name.size() > c_maxPath) {
        CTavrinException(L"The path '%1' is %2 characters long; a path may have at most 260 characters.")
            .WithArgs(name, static_cast<std::uint32_t>(name.size()))
            .SetLocation(TAVRIN_LOCATION())
            .Throw();
    }
    constexpr std::wstring_view extension = L".spc";
    if (!HasExtension(name) && name.size() + extension.size() < c_maxPath) {
        name += extension;
    }
    return name;
}

} // namespace Tavrin::Kyt::QuilletSpc
