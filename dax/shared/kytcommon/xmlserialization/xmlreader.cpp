/*
 * Reads an XML document, taken from a file or from a string, with libxml2's streaming reader and
 * hands it to serialization code element by element. The Parser holds the document text, the
 * reader over it and the first error the reader reports through OnError; Read raises that recorded
 * failure after each step. Serialize walks the children of the current element and gives each one
 * whose local name is in the items map to that item's action. The action then calls
 * ReadElementText, ReadChildTexts, TypeAttribute or Serialize again on the same reader. Those
 * calls need the reader standing on an element, except that Serialize before any read walks the
 * document's top level.
 */
#include "xmlserialization/xmlreader.h"

#include "diagnostics/tavrinexception.h"
#include "platform/filelock.h"
#include "platform/systemerror.h"
#include "platform/unicode.h"
#include "xmlerrors.h"

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <climits>

namespace Tavrin::Kyt::Common {

namespace {

struct ReaderDeleter {
    void operator()(xmlTextReader* reader) const noexcept { xmlFreeTextReader(reader); }
};

// No network, no messages on the standard error stream: failures are raised, not printed.
constexpr int c_parseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// A null pointer gives an empty string instead of reaching the UTF-8 conversion.
std::wstring Wide(const xmlChar* text) {
    return text == nullptr ? std::wstring() : Platform::FromUtf8(reinterpret_cast<const char*>(text));
}

// Compares name with TYPE ignoring ASCII case, so type, Type and TYPE all match; only the letters
// a to z are folded.
bool IsTypeName(std::string_view name) {
    constexpr std::string_view c_type = "TYPE";
    if (name.size() != c_type.size()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char upper =
            name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
        if (upper != c_type[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

// failure keeps the first error code, fault its position and message, and started tells whether
// Read was ever called, which is what RequireElement relies on.
struct XmlReader::Parser {
    std::string document;
    std::unique_ptr<xmlTextReader, ReaderDeleter> reader;
    HRESULT failure = S_OK;
    std::optional<ParseFault> fault;
    bool started = false;

    static void OnError(void* parser, xmlErrorPtr error) {
        auto& self = *static_cast<Parser*>(parser);
        // Warnings are dropped, and so is any error after the first, so failure and fault always
        // describe the first error.
        if (error == nullptr || error->level < XML_ERR_ERROR || self.failure != S_OK) {
            return;
        }
        std::string message = error->message != nullptr ? error->message : "";
        // If the message is only blanks, find_last_not_of gives npos, npos + 1 wraps to 0, and the
        // whole string is erased.
        message.erase(message.find_last_not_of(" \n") + 1);
        self.failure = XmlErrorCode(error->code, message);
        // The parser names an input that ends before or inside the root as content after the root.
        const auto* context = static_cast<const xmlParserCtxt*>(error->ctxt);
        // A root-element error is kept only when the parser was in the epilog, after the root
        // closed; otherwise the input ended early, and the text tells a blank document from one
        // cut off inside its root.
        if (self.failure == WC_E_ROOTELEMENT &&
            (context == nullptr || context->instate != XML_PARSER_EPILOG)) {
            self.failure = MX_E_INPUTEND;
            message = self.document.find_first_not_of(" \t\r\n") == std::string::npos
                          ? "the document is empty"
                          : "the document ends inside its root element";
        } else if (error->code == XML_ERR_DOCUMENT_EMPTY) {
            message = "no element where the document must start";
        }
        // int2 is the column libxml2 reports for the error.
        self.fault = ParseFault{error->line, error->int2, std::move(message)};
    }

    // The next node; false at the end of the input. Malformed XML, and a DTD, raise.
    bool Read() {
        // Set first, so later calls know the reader has moved even when this read throws.
        started = true;
        const int result = xmlTextReaderRead(reader.get());
        // The handler runs inside xmlTextReaderRead, so a recorded error is raised before the
        // result is looked at; a negative result with nothing recorded becomes a plain syntax
        // failure.
        XmlStream::ThrowOnFailure(failure);
        if (result < 0) {
            XmlStream::ThrowOnFailure(WC_E_SYNTAX);
        }
        if (result != 1) {
            return false;
        }
        if (NodeType() == XML_READER_TYPE_DOCUMENT_TYPE) {
            // The parser has read past the declaration by now: its position would mislead.
            fault = ParseFault{0, 0, "a document type declaration (DTD) is not allowed"};
            XmlStream::ThrowOnFailure(WC_E_DTDPROHIBITED);
        }
        return true;
    }

    int NodeType() const { return xmlTextReaderNodeType(reader.get()); }
    int Depth() const { return xmlTextReaderDepth(reader.get()); }
    bool IsEmptyElement() const { return xmlTextReaderIsEmptyElement(reader.get()) == 1; }
    // An empty element such as <a/> has no end node, which is why callers test IsEmptyElement
    // before searching for one.
    bool IsEndOf(int depth) const { return NodeType() == XML_READER_TYPE_END_ELEMENT && Depth() == depth; }

    // Reads on to the end of the element at depth, unless the reader is there already.
    void FinishElement(int depth) {
        // If the input ends first, Read returns false and the loop stops.
        while (!IsEndOf(depth) && Read()) {
        }
    }

    // Skips the current element with all its content.
    void Skip() {
        // Searching for the end node of an empty element would consume the siblings that follow
        // it.
        if (!IsEmptyElement()) {
            FinishElement(Depth());
        }
    }

    void RequireElement() const {
        // Before the first Read the node type describes no node, hence the started test.
        CheckConditionExplained(started && NodeType() == XML_READER_TYPE_ELEMENT,
                                L"the reader must stand on an element");
    }
};

// ReadDocument's lock object lives only within that call, so the file is locked while it is read,
// not while it is parsed.
XmlReader::XmlReader(const std::wstring& path, ObjectFactory factory)
    : XmlReader(ReadDocument(path), std::move(factory)) {}

std::string XmlReader::ReadDocument(const std::wstring& path) {
    std::error_code error;
    const auto file =
        Platform::FileLock::Open(path, Platform::FileAccess::Read, Platform::FileDisposition::OpenExisting,
                                 Platform::LockKind::Shared, error);
    if (!file) {
        ThrowOnFailure(Platform::HResultFromErrno(error.value()), path);
    }
    return Platform::ReadAll(file->File());
}

XmlReader XmlReader::FromText(std::string document, ObjectFactory factory) {
    return XmlReader(std::move(document), std::move(factory));
}

XmlReader::XmlReader(std::string document, ObjectFactory factory)
    : m_parser(std::make_unique<Parser>()), m_factory(std::move(factory)) {
    // libxml2 takes the length as int, hence this limit before the cast below.
    CheckConditionExplained(document.size() <= INT_MAX, L"an XML document is limited to 2 GB");
    m_parser->document = std::move(document);
    // The text is stored in the Parser first, so the reader points at memory the Parser owns
    // rather than at the moved-from parameter.
    m_parser->reader.reset(xmlReaderForMemory(m_parser->document.data(),
                                              static_cast<int>(m_parser->document.size()), nullptr, nullptr,
                                              c_parseOptions));
    if (m_parser->reader == nullptr) {
        // A null reader on empty text is reported as input that ends early; any other null reader
        // as out of memory.
        ThrowOnFailure(m_parser->document.empty() ? MX_E_INPUTEND : E_OUTOFMEMORY);
    }
    // The handler receives the Parser, whose address stays the same when XmlReader moves because
    // only the unique_ptr moves.
    xmlTextReaderSetStructuredErrorHandler(m_parser->reader.get(), &Parser::OnError, m_parser.get());
}

XmlReader::XmlReader(XmlReader&&) noexcept = default;
XmlReader& XmlReader::operator=(XmlReader&&) noexcept = default;
XmlReader::~XmlReader() = default;

void XmlReader::Serialize(XmlItems& items) {
    // Takes the registered items and leaves items empty, so an action can register and serialize
    // its own children in the same map without mixing them with this level's.
    const XmlItems current = std::exchange(items, {});
    Parser& parser = *m_parser;
    int depth = -1; // the document, before the first read
    if (parser.started) {
        parser.RequireElement();
        if (parser.IsEmptyElement()) {
            return;
        }
        depth = parser.Depth();
    }
    // At the top level, depth -1 matches no end node, so the loop runs to the end of the input.
    while (parser.Read() && !parser.IsEndOf(depth)) {
        if (parser.NodeType() != XML_READER_TYPE_ELEMENT) {
            continue;
        }
        const xmlChar* pwszLocalName = xmlTextReaderConstLocalName(parser.reader.get());
        CheckPointer(pwszLocalName);
        const auto item = current.find(Wide(pwszLocalName));
        // Unknown names, and known names on an empty element, are skipped, so the action never
        // runs and its target keeps its value.
        if (item == current.end() || parser.IsEmptyElement()) {
            parser.Skip();
            continue;
        }
        // The depth is taken before the action runs, because the action moves the reader.
        const int itemDepth = parser.Depth();
        item->second();
        // An object whose own reading leaves content unread must not shift the items after it.
        parser.FinishElement(itemDepth);
    }
}

void XmlReader::ReadStartElement(std::wstring_view name) {
    Parser& parser = *m_parser;
    // Nodes other than elements are passed over up to the first element; if that element has
    // another name, or no element comes, the call raises.
    while (parser.Read()) {
        if (parser.NodeType() == XML_READER_TYPE_ELEMENT) {
            if (Wide(xmlTextReaderConstLocalName(parser.reader.get())) == name) {
                return;
            }
            break;
        }
    }
    CTavrinException(L"The element %1 was expected.")
        .WithArgs(std::wstring(name))
        .SetLocation(TAVRIN_LOCATION())
        .Throw();
}

// Joins all text, CDATA and whitespace directly under the element and drops child elements with
// their content; for example, <a>1<b>x</b>2</a> gives 12.
std::wstring XmlReader::ReadElementText() {
    Parser& parser = *m_parser;
    parser.RequireElement();
    std::wstring text;
    if (parser.IsEmptyElement()) {
        return text;
    }
    const int depth = parser.Depth();
    while (parser.Read() && !parser.IsEndOf(depth)) {
        switch (parser.NodeType()) {
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
            text += Wide(xmlTextReaderConstValue(parser.reader.get()));
            break;
        case XML_READER_TYPE_ELEMENT:
            parser.Skip();
            break;
        default:
            break;
        }
    }
    return text;
}

// Collects the text of each child named name, in document order. ReadElementText stops on the
// child's end node, so the loop resumes after that child.
std::vector<std::wstring> XmlReader::ReadChildTexts(std::wstring_view name) {
    Parser& parser = *m_parser;
    parser.RequireElement();
    std::vector<std::wstring> texts;
    if (parser.IsEmptyElement()) {
        return texts;
    }
    const int depth = parser.Depth();
    while (parser.Read() && !parser.IsEndOf(depth)) {
        if (parser.NodeType() != XML_READER_TYPE_ELEMENT) {
            continue;
        }
        if (Wide(xmlTextReaderConstLocalName(parser.reader.get())) == name) {
            texts.push_back(ReadElementText());
        } else {
            parser.Skip();
        }
    }
    return texts;
}

std::optional<std::wstring> XmlReader::TypeAttribute() {
    Parser& parser = *m_parser;
    parser.RequireElement();
    std::optional<std::wstring> type;
    // The first attribute whose qualified name matches TYPE in any case wins, and the walk stops
    // there.
    for (int more = xmlTextReaderMoveToFirstAttribute(parser.reader.get()); more == 1 && !type;
         more = xmlTextReaderMoveToNextAttribute(parser.reader.get())) {
        const auto* name = reinterpret_cast<const char*>(xmlTextReaderConstName(parser.reader.get()));
        if (name != nullptr && IsTypeName(name)) {
            type = Wide(xmlTextReaderConstValue(parser.reader.get()));
        }
    }
    // Returns the reader to the element so that later reads continue from it; an error recorded
    // during the attribute walk is raised only afterwards.
    xmlTextReaderMoveToElement(parser.reader.get());
    ThrowOnFailure(parser.failure);
    return type;
}

// Empty until a parse error is recorded; a DTD gives line and column 0.
const std::optional<XmlReader::ParseFault>& XmlReader::Fault() const noexcept {
    return m_parser->fault;
}

std::shared_ptr<DynCreate> XmlReader::CreateObject(const std::wstring& typeName) const {
    // Without a factory, every type name yields null.
    return m_factory ? m_factory(typeName) : nullptr;
}

} // namespace Tavrin::Kyt::Common
