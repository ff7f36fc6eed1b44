// Builds a text from a printf-like format and the host's input variables, then makes it safe for use
// as a path or a file name.
#pragma once

#include "dyncreate.h"
#include "inputvariables.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tavrin::Kyt::Common {

enum ValidateStringAs : std::int32_t {
    ValidateStringAsNone = 0,
    ValidateStringAsPath = 1,
    ValidateStringAsFileName = 2,
};

class StringFormatter : public DynCreate {
public:
    StringFormatter() = default;
    explicit StringFormatter(std::wstring format) : m_format(std::move(format)) {}

    std::wstring GetTypeName() const override { return L"StringFormatter"; }
    void WriteXml(XmlWriter& writer) const override;
    void ReadXml(XmlReader& reader) override;

    // %d takes a 32-bit integer, %b one unsigned byte (two digits at least), %s a text; %% is one %.
    // Placeholders take the variables named in InputVariables in order; an unknown or missing one
    // gives nothing. Any other character after % is kept as text.
    std::wstring Format(const InputVariables& variables) const;

    // The format string (the operation above has the field's name, so the field has accessors).
    const std::wstring& GetFormat() const noexcept { return m_format; }
    void SetFormat(std::wstring format) { m_format = std::move(format); }

    std::vector<std::wstring> InputVariables;
    // Its first character replaces the characters that validation refuses; empty means no replacement.
    std::wstring InvalidCharacterReplacement;
    Common::ValidateStringAs ValidateStringAs = ValidateStringAsNone;

private:
    std::wstring m_format;
};

} // namespace Tavrin::Kyt::Common
