// Where the maker's settings live: the stand-in of its registry area is one INI file.
#pragma once

#include <string>

namespace Tavrin::Platform {

// $TAVRIN_CONFIG when set, else $XDG_CONFIG_HOME/Tavrin/settings.ini, else
// ~/.config/Tavrin/settings.ini. Read anew on each call, so a changed environment takes effect.
std::wstring SettingsFilePath();

} // namespace Tavrin::Platform
