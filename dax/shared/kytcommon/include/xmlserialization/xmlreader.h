// Reads XML from a file, element by element, and creates the objects it names through a factory.
#pragma once

#include "xmlserialization/objectfactory.h"
#include "xmlserialization/xmlstream.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tavrin::Kyt::Common {

class XmlReader final : public XmlStream {
public:
    // Reads the whole file at once. A file that cannot be read raises with its path. The factory may be
    // empty for documents without object items.
    explicit XmlReader(const std::wstring& path, ObjectFactory factory = {});
    // A document held in memory.
    static XmlReader FromText(std::string document, ObjectFactory factory = {});
    XmlReader(XmlReader&&) noexcept;
    XmlReader& operator=(XmlReader&&) noexcept;
    ~XmlReader() override;

    // Reads the children of the current element (of the document, before the first read) and runs the
    // action of each item by its element's name, in the order of the document. An empty element, one
    // that is no item, and any other node are skipped; items without an element keep their value.
    // Malformed XML raises the XML layer's short text.
    void Serialize(XmlItems& items) override;

    // Reads on to the next element, which must have that name: the counterpart of WriteStartElement, so
    // that an object can then read its items from the element's children with ReadXml.
    void ReadStartElement(std::wstring_view name);

    // The text of the current element (empty for an empty element); child elements are skipped. Ends on
    // the element's end.
    std::wstring ReadElementText();
    // The texts of the current element's children of that name, in order (an empty child gives an empty
    // text); other children are skipped. Ends on the element's end.
    std::vector<std::wstring> ReadChildTexts(std::wstring_view name);
    // The value of the current element's attribute whose name is "type" in any case.
    std::optional<std::wstring> TypeAttribute();
    // A new object of that type name from the factory; null when the factory has none.
    std::shared_ptr<DynCreate> CreateObject(const std::wstring& typeName) const;

    // Where the document stopped being well-formed XML and the parser's words for the fault (one line, in
    // English); none while it is well-formed.
    struct ParseFault {
        int line = 0; // from 1; 0 where no position is known
        int column = 0;
        std::string message;
    };
    const std::optional<ParseFault>& Fault() const noexcept;

private:
    struct Parser;

    XmlReader(std::string document, ObjectFactory factory);
    // The file's content, read under a shared lock.
    static std::string ReadDocument(const std::wstring& path);

    std::unique_ptr<Parser> m_parser;
    ObjectFactory m_factory;
};

} // namespace Tavrin::Kyt::Common
