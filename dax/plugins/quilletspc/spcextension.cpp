/*
 * Cuts a name at its first NUL, refuses an over-long one, and appends ".spc" when the last path
 * component has no extension and the result stays below the path limit.
 */
#include "spcextension.h"

#include "diagnostics/tavrinexception.h"
#include "pathhelper.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace Tavrin::Kyt::QuilletSpc {

namespace {

// A '.' sets the flag and a later '/' or blank clears it, so only a dot after the last of these
// counts: "a.b/c" and "x. y" have no extension, while "c.spc" has one.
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
    // When there is no NUL, find returns npos, which min turns into the full size, so the name
    // stays whole.
    name.resize(std::min(name.size(), name.find(L'\0')));
    // Cutting a longer name would name another file.
    Common::CheckPathLength(name);
    constexpr std::wstring_view extension = L".spc";
    // A name already too close to the limit is kept without an extension rather than cut.
    if (!HasExtension(name) && name.size() + extension.size() < Common::MAX_PATH) {
        name += extension;
    }
    return name;
}

} // namespace Tavrin::Kyt::QuilletSpc
