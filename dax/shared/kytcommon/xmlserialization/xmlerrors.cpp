/*
 * Turns libxml2 parser errors into HRESULT codes and those codes into English messages.
 * XmlErrorCode picks a code for a parser error, with special cases for memory exhaustion and the
 * depth limit and WC_E_SYNTAX for anything unmapped. XmlErrorText looks up the message for such a
 * code. Both functions pass the raw codes through MakeHResult, and every raw code that
 * c_parserCodes or the depth case can produce has a row in c_texts, so each mapped parser error
 * finds a text.
 */
#include "xmlerrors.h"

#include <libxml/xmlerror.h>

#include <array>
#include <cstdint>

namespace Tavrin::Kyt::Common {

namespace {

// One message per raw 32-bit code; the code becomes an HRESULT through MakeHResult only when
// compared.
struct ErrorText {
    std::uint32_t code;
    std::wstring_view text;
};

// Searched linearly by XmlErrorText. Several rows are named by no parser error; among them are all
// rows whose text starts with writer:, which share the 0xC00CEF prefix and are used by no row of
// c_parserCodes and by no special case of XmlErrorCode.
constexpr std::array c_texts{
    ErrorText{0xC00CEE01, L"unexpected end of input"},
    ErrorText{0xC00CEE02, L"unrecognized encoding"},
    ErrorText{0xC00CEE03, L"unable to switch the encoding"},
    ErrorText{0xC00CEE04, L"unrecognized input signature"},
    ErrorText{0xC00CEE21, L"whitespace expected"},
    ErrorText{0xC00CEE22, L"semicolon expected"},
    ErrorText{0xC00CEE23, L"'>' expected"},
    ErrorText{0xC00CEE24, L"quote expected"},
    ErrorText{0xC00CEE25, L"equal expected"},
    ErrorText{0xC00CEE26, L"well-formedness constraint: no '<' in attribute value"},
    ErrorText{0xC00CEE27, L"hexadecimal digit expected"},
    ErrorText{0xC00CEE28, L"decimal digit expected"},
    ErrorText{0xC00CEE29, L"'[' expected"},
    ErrorText{0xC00CEE2A, L"'(' expected"},
    ErrorText{0xC00CEE2B, L"illegal xml character"},
    ErrorText{0xC00CEE2C, L"illegal name character"},
    ErrorText{0xC00CEE2D, L"incorrect document syntax"},
    ErrorText{0xC00CEE2E, L"incorrect CDATA section syntax"},
    ErrorText{0xC00CEE2F, L"incorrect comment syntax"},
    ErrorText{0xC00CEE30, L"incorrect conditional section syntax"},
    ErrorText{0xC00CEE31, L"incorrect ATTLIST declaration syntax"},
    ErrorText{0xC00CEE32, L"incorrect DOCTYPE declaration syntax"},
    ErrorText{0xC00CEE33, L"incorrect ELEMENT declaration syntax"},
    ErrorText{0xC00CEE34, L"incorrect ENTITY declaration syntax"},
    ErrorText{0xC00CEE35, L"incorrect NOTATION declaration syntax"},
    ErrorText{0xC00CEE36, L"NDATA expected"},
    ErrorText{0xC00CEE37, L"PUBLIC expected"},
    ErrorText{0xC00CEE38, L"SYSTEM expected"},
    ErrorText{0xC00CEE39, L"name expected"},
    ErrorText{0xC00CEE3A, L"one root element"},
    ErrorText{0xC00CEE3B, L"well-formedness constraint: element type match"},
    ErrorText{0xC00CEE3C, L"well-formedness constraint: unique attribute spec"},
    ErrorText{0xC00CEE3D, L"text/xmldecl not at the beginning of input"},
    ErrorText{0xC00CEE3E, L"leading \"xml\""},
    ErrorText{0xC00CEE3F, L"incorrect text declaration syntax"},
    ErrorText{0xC00CEE40, L"incorrect xml declaration syntax"},
    ErrorText{0xC00CEE41, L"incorrect encoding name syntax"},
    ErrorText{0xC00CEE42, L"incorrect public identifier syntax"},
    ErrorText{0xC00CEE43, L"well-formedness constraint: pes in internal subset"},
    ErrorText{0xC00CEE44, L"well-formedness constraint: pes between declarations"},
    ErrorText{0xC00CEE45, L"well-formedness constraint: no recursion"},
    ErrorText{0xC00CEE46, L"entity content not well formed"},
    ErrorText{0xC00CEE47, L"well-formedness constraint: undeclared entity"},
    ErrorText{0xC00CEE48, L"well-formedness constraint: parsed entity"},
    ErrorText{0xC00CEE49, L"well-formedness constraint: no external entity references"},
    ErrorText{0xC00CEE4A, L"incorrect processing instruction syntax"},
    ErrorText{0xC00CEE4B, L"incorrect system identifier syntax"},
    ErrorText{0xC00CEE4C, L"'?' expected"},
    ErrorText{0xC00CEE4D, L"no ']]>' in element content"},
    ErrorText{0xC00CEE4E, L"not all chunks of value have been read"},
    ErrorText{0xC00CEE4F, L"DTD was found but is prohibited"},
    ErrorText{0xC00CEE50, L"xml:space attribute with invalid value"},
    ErrorText{0xC00CEE61, L"illegal qualified name character"},
    ErrorText{0xC00CEE62, L"multiple colons in qualified name"},
    ErrorText{0xC00CEE63, L"colon in name"},
    ErrorText{0xC00CEE64, L"declared prefix"},
    ErrorText{0xC00CEE65, L"undeclared prefix"},
    ErrorText{0xC00CEE66, L"non default namespace with empty uri"},
    ErrorText{0xC00CEE67,
              L"\"xml\" prefix is reserved and must have the http://www.w3.org/XML/1998/namespace URI"},
    ErrorText{0xC00CEE68, L"\"xmlns\" prefix is reserved for use by XML"},
    ErrorText{0xC00CEE69,
              L"xml namespace URI (http://www.w3.org/XML/1998/namespace) must be assigned only to "
              L"prefix \"xml\""},
    ErrorText{0xC00CEE6A,
              L"xmlns namespace URI (http://www.w3.org/2000/xmlns/) is reserved and must not be used"},
    ErrorText{0xC00CEE81, L"element depth exceeds limit in XmlReaderProperty_MaxElementDepth"},
    ErrorText{0xC00CEE82, L"entity expansion exceeds limit in XmlReaderProperty_MaxEntityExpansion"},
    ErrorText{0xC00CEF01, L"writer: specified string is not whitespace"},
    ErrorText{0xC00CEF02, L"writer: namespace prefix is already declared with a different namespace"},
    ErrorText{0xC00CEF03,
              L"writer: It is not allowed to declare a namespace prefix with empty URI (for example "
              L"xmlns:p=\"\")."},
    ErrorText{0xC00CEF04, L"writer: duplicate attribute"},
    ErrorText{0xC00CEF05, L"writer: can not redefine the xmlns prefix"},
    ErrorText{0xC00CEF06, L"writer: xml prefix must have the http://www.w3.org/XML/1998/namespace URI"},
    ErrorText{0xC00CEF07,
              L"writer: xml namespace URI (http://www.w3.org/XML/1998/namespace) must be assigned "
              L"only to prefix \"xml\""},
    ErrorText{0xC00CEF08,
              L"writer: xmlns namespace URI (http://www.w3.org/2000/xmlns/) is reserved and must not "
              L"be used"},
    ErrorText{0xC00CEF09, L"writer: namespace is not declared"},
    ErrorText{0xC00CEF0A, L"writer: invalid value of xml:space attribute (allowed values are \"default\" and "
                          L"\"preserve\")"},
    ErrorText{0xC00CEF0B, L"writer: performing the requested action would result in invalid XML document"},
    ErrorText{0xC00CEF0C, L"writer: input contains invalid or incomplete surrogate pair"},
};

// Pairs a libxml2 error number with the raw code of c_texts that XmlErrorCode reports for it.
struct ParserCode {
    int parserError;
    std::uint32_t code;
};

// Many parser errors share one code: the six from XML_ERR_DOCUMENT_EMPTY to
// XML_ERR_TAG_NOT_FINISHED all give 0xC00CEE01, the unexpected-end-of-input code, and the warning
// XML_WAR_UNDECLARED_ENTITY maps like the matching error. The scan takes the first row whose
// parser error matches.
constexpr std::array c_parserCodes{
    ParserCode{XML_ERR_DOCUMENT_EMPTY, 0xC00CEE01},
    ParserCode{XML_ERR_CHARREF_AT_EOF, 0xC00CEE01},
    ParserCode{XML_ERR_ENTITYREF_AT_EOF, 0xC00CEE01},
    ParserCode{XML_ERR_PEREF_AT_EOF, 0xC00CEE01},
    ParserCode{XML_ERR_LTSLASH_REQUIRED, 0xC00CEE01},
    ParserCode{XML_ERR_TAG_NOT_FINISHED, 0xC00CEE01},
    ParserCode{XML_ERR_UNKNOWN_ENCODING, 0xC00CEE02},
    ParserCode{XML_ERR_UNSUPPORTED_ENCODING, 0xC00CEE02},
    ParserCode{XML_ERR_INVALID_ENCODING, 0xC00CEE02},
    ParserCode{XML_ERR_SPACE_REQUIRED, 0xC00CEE21},
    ParserCode{XML_ERR_ENTITYREF_SEMICOL_MISSING, 0xC00CEE22},
    ParserCode{XML_ERR_PEREF_SEMICOL_MISSING, 0xC00CEE22},
    ParserCode{XML_ERR_GT_REQUIRED, 0xC00CEE23},
    ParserCode{XML_ERR_STRING_NOT_STARTED, 0xC00CEE24},
    ParserCode{XML_ERR_STRING_NOT_CLOSED, 0xC00CEE24},
    ParserCode{XML_ERR_ATTRIBUTE_NOT_STARTED, 0xC00CEE24},
    ParserCode{XML_ERR_ATTRIBUTE_NOT_FINISHED, 0xC00CEE24},
    ParserCode{XML_ERR_LITERAL_NOT_STARTED, 0xC00CEE24},
    ParserCode{XML_ERR_LITERAL_NOT_FINISHED, 0xC00CEE24},
    ParserCode{XML_ERR_ATTRIBUTE_WITHOUT_VALUE, 0xC00CEE25},
    ParserCode{XML_ERR_EQUAL_REQUIRED, 0xC00CEE25},
    ParserCode{XML_ERR_LT_IN_ATTRIBUTE, 0xC00CEE26},
    ParserCode{XML_ERR_INVALID_HEX_CHARREF, 0xC00CEE27},
    ParserCode{XML_ERR_INVALID_DEC_CHARREF, 0xC00CEE28},
    ParserCode{XML_ERR_INVALID_CHARREF, 0xC00CEE2B},
    ParserCode{XML_ERR_INVALID_CHAR, 0xC00CEE2B},
    ParserCode{XML_ERR_CDATA_NOT_FINISHED, 0xC00CEE2E},
    ParserCode{XML_ERR_COMMENT_NOT_FINISHED, 0xC00CEE2F},
    ParserCode{XML_ERR_HYPHEN_IN_COMMENT, 0xC00CEE2F},
    ParserCode{XML_ERR_CONDSEC_NOT_STARTED, 0xC00CEE30},
    ParserCode{XML_ERR_CONDSEC_NOT_FINISHED, 0xC00CEE30},
    ParserCode{XML_ERR_CONDSEC_INVALID, 0xC00CEE30},
    ParserCode{XML_ERR_CONDSEC_INVALID_KEYWORD, 0xC00CEE30},
    ParserCode{XML_ERR_ATTLIST_NOT_STARTED, 0xC00CEE31},
    ParserCode{XML_ERR_ATTLIST_NOT_FINISHED, 0xC00CEE31},
    ParserCode{XML_ERR_EXT_SUBSET_NOT_FINISHED, 0xC00CEE32},
    ParserCode{XML_ERR_DOCTYPE_NOT_FINISHED, 0xC00CEE32},
    ParserCode{XML_ERR_MIXED_NOT_STARTED, 0xC00CEE33},
    ParserCode{XML_ERR_MIXED_NOT_FINISHED, 0xC00CEE33},
    ParserCode{XML_ERR_ELEMCONTENT_NOT_STARTED, 0xC00CEE33},
    ParserCode{XML_ERR_ELEMCONTENT_NOT_FINISHED, 0xC00CEE33},
    ParserCode{XML_ERR_ENTITY_NOT_STARTED, 0xC00CEE34},
    ParserCode{XML_ERR_ENTITY_NOT_FINISHED, 0xC00CEE34},
    ParserCode{XML_ERR_NOTATION_NOT_STARTED, 0xC00CEE35},
    ParserCode{XML_ERR_NOTATION_NOT_FINISHED, 0xC00CEE35},
    ParserCode{XML_ERR_ENTITYREF_NO_NAME, 0xC00CEE39},
    ParserCode{XML_ERR_PEREF_NO_NAME, 0xC00CEE39},
    ParserCode{XML_ERR_NMTOKEN_REQUIRED, 0xC00CEE39},
    ParserCode{XML_ERR_NAME_REQUIRED, 0xC00CEE39},
    ParserCode{XML_ERR_NAME_TOO_LONG, 0xC00CEE39},
    ParserCode{XML_ERR_DOCUMENT_END, 0xC00CEE3A},
    ParserCode{XML_ERR_EXTRA_CONTENT, 0xC00CEE3A},
    ParserCode{XML_ERR_TAG_NAME_MISMATCH, 0xC00CEE3B},
    ParserCode{XML_ERR_NOT_WELL_BALANCED, 0xC00CEE3B},
    ParserCode{XML_ERR_ATTRIBUTE_REDEFINED, 0xC00CEE3C},
    ParserCode{XML_NS_ERR_ATTRIBUTE_REDEFINED, 0xC00CEE3C},
    ParserCode{XML_ERR_RESERVED_XML_NAME, 0xC00CEE3D},
    ParserCode{XML_ERR_XMLDECL_NOT_STARTED, 0xC00CEE40},
    ParserCode{XML_ERR_XMLDECL_NOT_FINISHED, 0xC00CEE40},
    ParserCode{XML_ERR_VERSION_MISSING, 0xC00CEE40},
    ParserCode{XML_ERR_UNKNOWN_VERSION, 0xC00CEE40},
    ParserCode{XML_ERR_STANDALONE_VALUE, 0xC00CEE40},
    ParserCode{XML_ERR_MISSING_ENCODING, 0xC00CEE40},
    ParserCode{XML_ERR_ENCODING_NAME, 0xC00CEE41},
    ParserCode{XML_ERR_PUBID_REQUIRED, 0xC00CEE42},
    ParserCode{XML_ERR_PEREF_IN_INT_SUBSET, 0xC00CEE43},
    ParserCode{XML_ERR_ENTITY_LOOP, 0xC00CEE45},
    ParserCode{XML_ERR_ENTITY_CHAR_ERROR, 0xC00CEE46},
    ParserCode{XML_ERR_ENTITY_BOUNDARY, 0xC00CEE46},
    ParserCode{XML_ERR_UNDECLARED_ENTITY, 0xC00CEE47},
    ParserCode{XML_WAR_UNDECLARED_ENTITY, 0xC00CEE47},
    ParserCode{XML_ERR_UNPARSED_ENTITY, 0xC00CEE48},
    ParserCode{XML_ERR_ENTITY_IS_EXTERNAL, 0xC00CEE49},
    ParserCode{XML_ERR_PI_NOT_STARTED, 0xC00CEE4A},
    ParserCode{XML_ERR_PI_NOT_FINISHED, 0xC00CEE4A},
    ParserCode{XML_ERR_URI_REQUIRED, 0xC00CEE4B},
    ParserCode{XML_ERR_MISPLACED_CDATA_END, 0xC00CEE4D},
    ParserCode{XML_NS_ERR_QNAME, 0xC00CEE61},
    ParserCode{XML_NS_ERR_COLON, 0xC00CEE63},
    ParserCode{XML_NS_ERR_UNDEFINED_NAMESPACE, 0xC00CEE65},
    ParserCode{XML_NS_ERR_EMPTY, 0xC00CEE66},
    ParserCode{XML_NS_ERR_XML_NAMESPACE, 0xC00CEE67},
};

} // namespace

// Compares hr with the HRESULT of each row in turn and returns the first match's text; an empty
// result means the table lacks the code. E_OUTOFMEMORY and WC_E_SYNTAX are compared like any other
// code. The view points at a string literal, so it stays valid for the life of the program.
std::wstring_view XmlErrorText(HRESULT hr) {
    for (const auto& entry : c_texts) {
        if (MakeHResult(entry.code) == hr) {
            return entry.text;
        }
    }
    return {};
}

HRESULT XmlErrorCode(int parserError, std::string_view parserMessage) {
    // Memory exhaustion is reported as E_OUTOFMEMORY before any table lookup, so it never turns
    // into a syntax code.
    if (parserError == XML_ERR_NO_MEMORY) {
        return E_OUTOFMEMORY;
    }
    // The parser reports its depth limit as an internal error.
    if (parserError == XML_ERR_INTERNAL_ERROR && parserMessage.find("depth") != std::string_view::npos) {
        // The search for depth is case-sensitive; an internal error whose message lacks that word
        // falls through to the table, which has no row for XML_ERR_INTERNAL_ERROR, and so ends at
        // WC_E_SYNTAX.
        return MakeHResult(0xC00CEE81);
    }
    // Example: XML_ERR_GT_REQUIRED finds the row with 0xC00CEE23, whose text in c_texts is "'>'
    // expected".
    for (const auto& entry : c_parserCodes) {
        if (entry.parserError == parserError) {
            return MakeHResult(entry.code);
        }
    }
    // Any other parser error, warnings included, ends here as a generic syntax error, so a libxml2
    // error number needs a row above to get a specific code.
    return WC_E_SYNTAX;
}

} // namespace Tavrin::Kyt::Common
