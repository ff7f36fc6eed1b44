// The failure codes of the XML layer and their short texts: the codes and wording of XmlLite, the XML
// reader and writer the module was written against, so that messages stay what its users know.
#pragma once

#include "platform/hresult.h"

#include <string_view>

namespace Tavrin::Kyt::Common {

inline constexpr HRESULT MX_E_INPUTEND = MakeHResult(0xC00CEE01);
inline constexpr HRESULT MX_E_ENCODING = MakeHResult(0xC00CEE02);
inline constexpr HRESULT WC_E_XMLCHARACTER = MakeHResult(0xC00CEE2B);
inline constexpr HRESULT WC_E_SYNTAX = MakeHResult(0xC00CEE2D);
inline constexpr HRESULT WC_E_ROOTELEMENT = MakeHResult(0xC00CEE3A);
inline constexpr HRESULT WC_E_DTDPROHIBITED = MakeHResult(0xC00CEE4F);
inline constexpr HRESULT WR_E_INVALIDACTION = MakeHResult(0xC00CEF0B);
inline constexpr HRESULT WR_E_INVALIDSURROGATEPAIR = MakeHResult(0xC00CEF0C);

// The short text of an XML layer code; empty for any other code.
std::wstring_view XmlErrorText(HRESULT hr);

// The XML layer code for an error of the parser (libxml2's error number and message).
HRESULT XmlErrorCode(int parserError, std::string_view parserMessage);

} // namespace Tavrin::Kyt::Common
