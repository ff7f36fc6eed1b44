// Writes XML to a file: UTF-8 with a byte order mark, an XML declaration, indented elements.
#pragma once

#include "xmlserialization/xmlstream.h"

#include <memory>
#include <string>
#include <string_view>

namespace Tavrin::Kyt::Common {

class XmlWriter final : public XmlStream {
public:
    // Starts the document for the file at path. Nothing reaches the file before Close.
    explicit XmlWriter(std::wstring path);
    // A writer destroyed without Close leaves the file as it was.
    ~XmlWriter() override;

    // Each item as an element of its name, in name order.
    void Serialize(XmlItems& items) override;

    void WriteStartElement(std::wstring_view name);
    void WriteAttributeString(std::wstring_view name, std::wstring_view value);
    // Text that XML cannot carry (control characters, lone surrogates) is refused with the XML layer's
    // text for it, so that what is written can always be read back.
    void WriteString(std::wstring_view text);
    void WriteEndElement();

    // Ends the document and replaces the file with it whole. A failure raises and leaves the file as it
    // was.
    void Close();

private:
    struct Document;

    std::wstring m_path;
    std::unique_ptr<Document> m_document;
};

} // namespace Tavrin::Kyt::Common
