#include "stringformatter.h"
#include "xmlserialization/archive.h"

namespace Tavrin::Kyt::Common {

void StringFormatter::WriteXml(XmlWriter& writer) const {
    Archive(writer)
        .Add(L"Format", GetFormat())
        .Add(L"InputVariables", InputVariables)
        .Add(L"InvalidCharacterReplacement", InvalidCharacterReplacement)
        .Add(L"ValidateStringAs", ValidateStringAs)
        .Serialize();
}

void StringFormatter::ReadXml(XmlReader& reader) {
    // The format has accessors only, as an operation of the class carries its name.
    std::wstring format = GetFormat();
    Archive(reader)
        .Add(L"Format", format)
        .Add(L"InputVariables", InputVariables)
        .Add(L"InvalidCharacterReplacement", InvalidCharacterReplacement)
        .Add(L"ValidateStringAs", ValidateStringAs)
        .Serialize();
    SetFormat(std::move(format));
}

} // namespace Tavrin::Kyt::Common
