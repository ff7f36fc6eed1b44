/*
 * Builds an XML document in a libxml2 memory buffer and, on Close, writes the whole document to
 * the file in a single replacement. Every write step runs through Write, which marks the writer
 * failed if the step throws. A failed writer skips the final save, and so does one destroyed while
 * an exception unwinds that was not already in flight at construction, so a half-built document
 * does not replace the file. Serialize writes one element per registered item, in map order,
 * around the item's action. All text is checked for characters XML cannot hold before it is
 * converted to UTF-8.
 */
#include "xmlserialization/xmlwriter.h"

#include "diagnostics/tavrinexception.h"
#include "platform/filereplace.h"
#include "platform/files.h"
#include "platform/systemerror.h"
#include "platform/unicode.h"
#include "xmlerrors.h"

#include <libxml/xmlwriter.h>

#include <cerrno>
#include <exception>
#include <utility>

namespace Tavrin::Kyt::Common {

namespace {

constexpr std::string_view c_byteOrderMark = "\xEF\xBB\xBF";

struct BufferDeleter {
    void operator()(xmlBuffer* buffer) const noexcept { xmlBufferFree(buffer); }
};
struct WriterDeleter {
    void operator()(xmlTextWriter* writer) const noexcept { xmlFreeTextWriter(writer); }
};

const xmlChar* Chars(const std::string& text) {
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

// Refuses what an XML document cannot hold, so that everything written reads back.
std::string XmlText(std::wstring_view text) {
    for (const wchar_t c : text) {
        const auto code = static_cast<std::uint32_t>(c);
        // Each wchar_t is taken as a whole code point, so any surrogate unit is refused; for
        // example, L'\x1' raises the character failure while a tab passes, and 0xFFFE and 0xFFFF
        // are refused too.
        if (code >= 0xD800 && code <= 0xDFFF) {
            XmlStream::ThrowOnFailure(WR_E_INVALIDSURROGATEPAIR);
        }
        const bool allowed = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xFFFD) ||
                             (code >= 0x10000 && code <= 0x10FFFF);
        if (!allowed) {
            XmlStream::ThrowOnFailure(WC_E_XMLCHARACTER);
        }
    }
    return Platform::ToUtf8(text);
}

// libxml2's writer calls return a negative number on failure.
void Check(int result) {
    if (result < 0) {
        XmlStream::ThrowOnFailure(WR_E_INVALIDACTION);
    }
}

} // namespace

struct XmlWriter::Document {
    std::unique_ptr<xmlBuffer, BufferDeleter> buffer;
    std::unique_ptr<xmlTextWriter, WriterDeleter> writer;
    Platform::Flush flush = Platform::Flush::ToDisk;
};

XmlWriter::XmlWriter(std::wstring path)
    : m_path(std::move(path)), m_document(std::make_unique<Document>()),
      m_uncaughtAtConstruction(std::uncaught_exceptions()) {
    m_document->buffer.reset(xmlBufferCreate());
    if (m_document->buffer == nullptr) {
        ThrowOnFailure(E_OUTOFMEMORY);
    }
    m_document->writer.reset(xmlNewTextWriterMemory(m_document->buffer.get(), 0));
    if (m_document->writer == nullptr) {
        ThrowOnFailure(E_OUTOFMEMORY);
    }
    // Output is indented by two spaces per level and declared as utf-8.
    Check(xmlTextWriterSetIndent(m_document->writer.get(), 1));
    Check(xmlTextWriterSetIndentString(m_document->writer.get(), reinterpret_cast<const xmlChar*>("  ")));
    Check(xmlTextWriterStartDocument(m_document->writer.get(), nullptr, "utf-8", nullptr));
}

XmlWriter::XmlWriter(std::wstring path, const Platform::FileLock& heldLock) : XmlWriter(std::move(path)) {
    // The lock stays with the caller and must outlive this writer, because Close passes it on when
    // the file is replaced.
    m_heldLock = &heldLock;
}

XmlWriter::XmlWriter(std::wstring path, const Platform::FileLock& heldLock, Platform::Flush flush)
    : XmlWriter(std::move(path), heldLock) {
    m_document->flush = flush;
}

XmlWriter::~XmlWriter() {
    // Skips the save for a closed or failed writer and during unwinding that began after
    // construction.
    if (m_document == nullptr || m_failed || std::uncaught_exceptions() > m_uncaughtAtConstruction) {
        return;
    }
    try {
        Close();
    } catch (...) { // NOLINT(bugprone-empty-catch): a destructor must not throw; Close is what reports.
    }
}

template <typename Step> void XmlWriter::Write(Step&& step) {
    CheckPointer(m_document);
    try {
        std::forward<Step>(step)();
    } catch (...) {
        // Once a step has thrown, the document may be half written, so the destructor must not
        // save it.
        m_failed = true;
        throw;
    }
}

void XmlWriter::Serialize(XmlItems& items) {
    // Takes the items and leaves the map empty, so an action can register and write its own
    // children without repeating this level's.
    const XmlItems current = std::exchange(items, {});
    for (const auto& [name, action] : current) {
        WriteStartElement(name);
        action();
        WriteEndElement();
    }
}

void XmlWriter::WriteStartElement(std::wstring_view name) {
    Write([&] { Check(xmlTextWriterStartElement(m_document->writer.get(), Chars(XmlText(name)))); });
}

void XmlWriter::WriteAttributeString(std::wstring_view name, std::wstring_view value) {
    Write([&] {
        Check(xmlTextWriterWriteAttribute(m_document->writer.get(), Chars(XmlText(name)),
                                          Chars(XmlText(value))));
    });
}

void XmlWriter::WriteString(std::wstring_view text) {
    Write([&] { Check(xmlTextWriterWriteString(m_document->writer.get(), Chars(XmlText(text)))); });
}

void XmlWriter::WriteEndElement() {
    Write([&] { Check(xmlTextWriterEndElement(m_document->writer.get())); });
}

void XmlWriter::Close() {
    // The file content starts with c_byteOrderMark, followed by the buffer's bytes.
    std::string file(c_byteOrderMark);
    CheckPointer(m_document);
    const Platform::Flush flush = m_document->flush;
    Write([&] {
        Check(xmlTextWriterEndDocument(m_document->writer.get()));
        Check(xmlTextWriterFlush(m_document->writer.get()));
        const auto* content = reinterpret_cast<const char*>(xmlBufferContent(m_document->buffer.get()));
        file.append(content, static_cast<std::size_t>(xmlBufferLength(m_document->buffer.get())));
    });
    // The document is released before the file is touched, so the destructor does not save again.
    m_document.reset();
    // A read-only file cannot be opened for writing, so it is not replaced either.
    if (const auto attributes = Platform::GetFileAttributes(m_path); attributes && attributes->readOnly) {
        ThrowOnFailure(Platform::HResultFromErrno(EACCES), m_path);
    }
    try {
        Platform::ReplaceFileContent(m_path, file, m_heldLock, flush);
    } catch (const CTavrinException& error) {
        // A replacement failure is raised again with the path in its message; the rethrow runs
        // only when the error's code does not count as a failure.
        ThrowOnFailure(error.GetHResult(), m_path);
        throw;
    }
}

} // namespace Tavrin::Kyt::Common
