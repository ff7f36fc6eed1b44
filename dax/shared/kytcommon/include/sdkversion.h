#pragma once

#include <string_view>

namespace Tavrin::Kyt::Common {

// The version of the SDK library that the process loaded, "major.minor.patch". The plug-in module runs on
// the library it finds, so this is also what a host asks to tell which release it works with.
std::string_view SdkVersion() noexcept;

} // namespace Tavrin::Kyt::Common
