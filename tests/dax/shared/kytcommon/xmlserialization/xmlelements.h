// The elements of an XML text, one line each, read with the XML library directly: a test holds what the
// writer produced against a fixture without going through the module's own reader.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>
#include <vector>

namespace Tavrin::Kyt::Common::Testing {

// "path @attribute=value" for each element, with ": text" for elements that hold text only.
inline void ElementLines(const xmlNode* element, const std::string& parent, std::vector<std::string>& lines) {
    const std::string path = parent.empty() ? reinterpret_cast<const char*>(element->name)
                                            : parent + "/" + reinterpret_cast<const char*>(element->name);
    std::string line = path;
    for (const xmlAttr* attribute = element->properties; attribute != nullptr; attribute = attribute->next) {
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute));
        line += " @" + std::string(reinterpret_cast<const char*>(attribute->name)) + "=" +
                reinterpret_cast<const char*>(value);
        xmlFree(value);
    }
    bool hasChildElements = false;
    for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
        hasChildElements = hasChildElements || child->type == XML_ELEMENT_NODE;
    }
    if (!hasChildElements) {
        xmlChar* text = xmlNodeGetContent(element);
        line += ": " + std::string(reinterpret_cast<const char*>(text));
        xmlFree(text);
    }
    lines.push_back(line);
    for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) {
            ElementLines(child, path, lines);
        }
    }
}

inline std::vector<std::string> ElementLines(const std::string& document) {
    std::vector<std::string> lines;
    xmlDoc* parsed = xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    if (parsed == nullptr) {
        return {"not well-formed"};
    }
    ElementLines(xmlDocGetRootElement(parsed), "", lines);
    xmlFreeDoc(parsed);
    return lines;
}

} // namespace Tavrin::Kyt::Common::Testing
