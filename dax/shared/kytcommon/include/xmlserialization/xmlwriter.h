// Writes XML to a file: UTF-8 with a byte order mark, an XML declaration, indented elements.
#pragma once

#include "xmlserialization/xmlstream.h"

#include <memory>
#include <string>
#include <string_view>

namespace Tavrin::Platform {
class FileLock;
enum class Flush;
} // namespace Tavrin::Platform

namespace Tavrin::Kyt::Common {

class XmlWriter final : public XmlStream {
public:
    // Starts the document for the file at path. Nothing reaches the file before Close or the end of the
    // writer's life.
    explicit XmlWriter(std::wstring path);
    // The same, for a caller that already holds the file's exclusive lock (opened for reading and
    // writing): the file is replaced under that lock, which a second lock of this process would wait for.
    XmlWriter(std::wstring path, const Platform::FileLock& heldLock);
    // The same, for a file whose replacement need not be on disk when Close returns (Platform::Flush).
    XmlWriter(std::wstring path, const Platform::FileLock& heldLock, Platform::Flush flush);
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;
    // A writer let go without Close commits the document as Close does, unless an exception is unwinding
    // past it or one of its writes failed; then the file stays as it was. It never throws: a host that
    // needs to hear of a failed commit calls Close.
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

    // Runs one step of the document; a step that fails leaves the document unfit to be committed.
    template <typename Step> void Write(Step&& step);

    std::wstring m_path;
    const Platform::FileLock* m_heldLock = nullptr;
    std::unique_ptr<Document> m_document;
    int m_uncaughtAtConstruction;
    bool m_failed = false;
};

} // namespace Tavrin::Kyt::Common
