/*
 * Holds libxml2's one-time set-up and the conversion of failed HRESULTs into CTavrinException,
 * shared by the XML reader and writer.
 */
#include "xmlserialization/xmlstream.h"

#include "diagnostics/tavrinexception.h"
#include "platform/files.h"
#include "xmlerrors.h"

#include <libxml/parser.h>

namespace Tavrin::Kyt::Common {

XmlStream::XmlStream() {
    // The parser's global set-up, once and before any thread uses it.
    static const bool initialized = [] {
        LIBXML_TEST_VERSION
        xmlInitParser();
        return true;
    }();
    static_cast<void>(initialized);
}

void XmlStream::ThrowOnFailure(HRESULT hr) {
    if (!Failed(hr)) {
        return;
    }
    // The message is empty for any code outside the XML layer.
    const std::wstring_view text = XmlErrorText(hr);
    CTavrinException(hr, std::wstring(text)).SetLocation(TAVRIN_LOCATION()).Throw();
}

void XmlStream::ThrowOnFailure(HRESULT hr, const std::wstring& path) {
    if (!Failed(hr)) {
        return;
    }
    CTavrinException(hr, Platform::FileErrorText(hr, path)).SetLocation(TAVRIN_LOCATION()).Throw();
}

} // namespace Tavrin::Kyt::Common
