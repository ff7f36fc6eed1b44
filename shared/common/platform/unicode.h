// Conversions between the module's wide text and the encodings where bytes are stored or shown.
#pragma once

#include <string>
#include <string_view>

namespace Tavrin::Platform {

// UTF-8, for system calls, terminals and what(). Invalid input becomes U+FFFD.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

// UTF-16 code units as stored in binary streams. Characters outside the Basic Multilingual Plane
// become surrogate pairs; unpaired surrogates pass through unchanged, so the round trip is lossless.
std::u16string ToUtf16(std::wstring_view text);
std::wstring FromUtf16(std::u16string_view text);

} // namespace Tavrin::Platform
