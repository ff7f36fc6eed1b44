// The base of the XML writer and reader: the items of an archive go to it by name, and its failures
// become CTavrinExceptions.
#pragma once

#include "platform/hresult.h"

#include <functional>
#include <map>
#include <string>

namespace Tavrin::Kyt::Common {

// The items of an archive: element name to the action that writes or reads that one item. Ordered by
// plain code-unit comparison, which is the order in which they are written.
using XmlItems = std::map<std::wstring, std::function<void()>>;

class XmlStream {
public:
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;
    virtual ~XmlStream() = default;

    // Writes or reads every item, and empties the map.
    virtual void Serialize(XmlItems& items) = 0;

    // Returns for a success code. A failure code of the XML layer raises its short text ("unexpected end
    // of input"); any other code raises the text of the code.
    static void ThrowOnFailure(HRESULT hr);
    // For a failure with a file: the system's text for the code with the path.
    static void ThrowOnFailure(HRESULT hr, const std::wstring& path);

protected:
    XmlStream();
    XmlStream(XmlStream&&) noexcept = default;
    XmlStream& operator=(XmlStream&&) noexcept = default;
};

} // namespace Tavrin::Kyt::Common
