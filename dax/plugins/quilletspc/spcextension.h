// The file-name rule of the plug-in: a name without extension is an SPC file.
#pragma once

#include <string>

namespace Tavrin::Kyt::QuilletSpc {

// The name up to its first NUL, with ".spc" added when it has no extension and the result stays below
// 260 characters. A name longer than 260 characters is refused (CTavrinException), never cut. The extension
// is what follows the last '.' of the last path component, unless a blank follows that '.'; a name with any
// extension keeps it.
std::wstring AddSpcExtension(std::wstring name);

} // namespace Tavrin::Kyt::QuilletSpc
