// The file-name rule of the plug-in: a name without extension is an SPC file.
#pragma once

#include <string>

namespace Tavrin::Kyt::QuilletSpc {

// The name up to its first NUL and cut to 260 characters, with ".spc" added when it has no extension
// and the result stays below 260 characters. The extension is what follows the last '.' of the last path
// component, unless a blank follows that '.'; a name with any extension keeps it.
std::wstring AddSpcExtension(std::wstring name);

} // namespace Tavrin::Kyt::QuilletSpc
