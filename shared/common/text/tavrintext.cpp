// The module's message formatting: FormatMessage-style inserts and printf-style conversions, each
// conversion checked against the type of the argument it consumes.
#include "text/tavrintext.h"

#include "diagnostics/tavrinexception.h"

#include <fmt/printf.h>

#include <optional>
#include <string>

namespace Tavrin::Text {

namespace {

// One printf conversion: flags, width, precision, length and the conversion character.
struct Conversion {
    // Flags stay narrow chars so they can go straight back into the format given to fmt::sprintf;
    // a flag may repeat, as in "--".
    std::string flags;
    // Empty when no width was written; a starred width stays empty until TakeStar fills it from an
    // argument.
    std::optional<int> width;
    bool widthFromArg = false;
    std::optional<int> precision;
    bool precisionFromArg = false;
    // Set by ll, I64, j, z, t or a lone I; then all 64 bits of an integer are printed whatever the
    // argument's own size.
    bool wide64 = false;
    // The conversion character as written; AppendConversion decides which ones are accepted.
    wchar_t type = 0;
};

// '0' is a flag here, so in "%08d" the 0 is taken as a flag and only the 8 as the width.
constexpr std::wstring_view c_flagChars = L"-+ #0";

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// Reads decimal digits at text[at] and leaves at behind them; no digit gives 0. Reading stops once
// the value reaches 100000, so the int cannot overflow: "1234567" yields 123456 and leaves at on
// the 7.
int ReadNumber(std::wstring_view text, std::size_t& at) {
    int value = 0;
    while (at < text.size() && IsDigit(text[at]) && value < 100000) {
        value = value * 10 + (text[at] - L'0');
        ++at;
    }
    return value;
}

// Parses a conversion that starts at text[at] (behind the %); false when it is malformed.
bool ParseConversion(std::wstring_view text, std::size_t& at, Conversion& conversion) {
    while (at < text.size() && c_flagChars.find(text[at]) != std::wstring_view::npos) {
        conversion.flags.push_back(static_cast<char>(text[at++]));
    }
    if (at < text.size() && text[at] == L'*') {
        conversion.widthFromArg = true;
        ++at;
    } else if (at < text.size() && IsDigit(text[at])) {
        conversion.width = ReadNumber(text, at);
    }
    if (at < text.size() && text[at] == L'.') {
        ++at;
        if (at < text.size() && text[at] == L'*') {
            conversion.precisionFromArg = true;
            ++at;
        } else {
            // A dot with neither digits nor a star gives precision 0, as in "%.f".
            conversion.precision = ReadNumber(text, at);
        }
    }
    // Length modifiers; the argument's own type decides the width, except where 64 bits are asked for.
    for (bool more = true; more && at < text.size();) {
        const std::wstring_view rest = text.substr(at);
        // "I64" is tested before the single 'I' below, so its digits are not left behind to be
        // read as the conversion character.
        if (rest.starts_with(L"I64") || rest.starts_with(L"ll")) {
            conversion.wide64 = true;
            at += rest[0] == L'I' ? 3 : 2;
        } else if (rest.starts_with(L"I32")) {
            at += 3;
        } else if (std::wstring_view(L"hlLwjztI").find(rest[0]) != std::wstring_view::npos) {
            conversion.wide64 =
                conversion.wide64 || rest[0] == L'j' || rest[0] == L'z' || rest[0] == L't' || rest[0] == L'I';
            ++at;
        } else {
            more = false;
        }
    }
    // A format that ends inside the conversion, such as a trailing "%5", is malformed.
    if (at >= text.size()) {
        return false;
    }
    conversion.type = text[at++];
    return true;
}

// Each narrow char becomes one wchar_t of the same value; it is applied to the number text that
// fmt produced.
std::wstring Widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

template <typename T>
std::wstring PrintNumber(const Conversion& conversion, const char* length, char type, T value) {
    // Rebuilds a narrow printf format from the parsed parts, with stars already turned into
    // numbers and the length given by the caller. Flags "-", width 5, length "ll" and type 'd'
    // give "%-5lld".
    std::string format = "%" + conversion.flags;
    if (conversion.width) {
        format += std::to_string(*conversion.width);
    }
    if (conversion.precision) {
        format += "." + std::to_string(*conversion.precision);
    }
    format += length;
    format.push_back(type);
    return Widen(fmt::sprintf(format, value));
}

// Width for %c and %s, which do not pass through fmt. Spaces go left of the text, or right when
// the '-' flag is set; a '0' flag adds no zeros here. "ab" with width 4 becomes "  ab".
std::wstring Pad(const Conversion& conversion, std::wstring text) {
    if (conversion.width && text.size() < static_cast<std::size_t>(*conversion.width)) {
        const std::wstring padding(static_cast<std::size_t>(*conversion.width) - text.size(), L' ');
        text = conversion.flags.find('-') != std::string::npos ? text + padding : padding + text;
    }
    return text;
}

// Appends one conversion of one argument; false when the argument is not of the conversion's type.
bool AppendConversion(std::wstring& out, const Conversion& conversion, const FormatArg& arg) {
    using Kind = FormatArg::Kind;
    // Byte width to print: 8 when 64 bits were asked for, otherwise the argument's Size() but
    // never below 4. Below 8 the value is cut to 32 bits, so an AsSigned of 0x100000005 prints as
    // 5.
    const std::size_t bits = conversion.wide64 ? 8 : std::max<std::size_t>(arg.Size(), 4);
    switch (conversion.type) {
    case L'd':
    case L'i':
        if (!arg.IsInteger()) {
            return false;
        }
        // Every signed value is widened to long long and printed with "ll", so fmt always sees the
        // same type.
        out += PrintNumber(
            conversion, "ll", 'd',
            static_cast<long long>(bits >= 8 ? arg.AsSigned() : static_cast<std::int32_t>(arg.AsSigned())));
        return true;
    case L'u':
    case L'o':
    case L'x':
    case L'X': {
        // Unsigned and hex conversions accept pointer arguments as well as integers.
        if (!arg.IsInteger() && arg.GetKind() != Kind::Pointer) {
            return false;
        }
        const std::uint64_t value =
            bits >= 8 ? arg.AsUnsigned() : static_cast<std::uint32_t>(arg.AsUnsigned());
        out += PrintNumber(conversion, "ll", static_cast<char>(conversion.type),
                           static_cast<unsigned long long>(value));
        return true;
    }
    case L'c':
    case L'C':
        if (!arg.IsInteger()) {
            return false;
        }
        // One character from the low bits of AsUnsigned; the width applies, the precision does
        // not.
        out += Pad(conversion, std::wstring(1, static_cast<wchar_t>(arg.AsUnsigned())));
        return true;
    case L'e':
    case L'E':
    case L'f':
    case L'F':
    case L'g':
    case L'G':
    case L'a':
    case L'A':
        if (arg.GetKind() != Kind::Double) {
            return false;
        }
        // Only Double arguments are accepted, and no length modifier is passed, so wide64 has no
        // effect here.
        out += PrintNumber(conversion, "", static_cast<char>(conversion.type), arg.AsDouble());
        return true;
    case L's':
    case L'S':
    case L'Z': {
        if (arg.GetKind() != Kind::String) {
            return false;
        }
        std::wstring text = arg.AsString();
        // Precision caps the characters taken from the string before padding: "%5.3s" of "abcdef"
        // gives "  abc".
        if (conversion.precision && text.size() > static_cast<std::size_t>(*conversion.precision)) {
            text.resize(static_cast<std::size_t>(*conversion.precision));
        }
        out += Pad(conversion, std::move(text));
        return true;
    }
    case L'p':
        if (arg.GetKind() != Kind::Pointer && !arg.IsInteger()) {
            return false;
        }
        // %p prints the value in uppercase hex through "llX", with the parsed flags, width and
        // precision; integers are accepted as well as pointers.
        out += PrintNumber(conversion, "ll", 'X', static_cast<unsigned long long>(arg.AsUnsigned()));
        return true;
    default:
        // An unknown conversion character fails just like a type mismatch.
        return false;
    }
}

// Takes a width or precision from an argument; false when it is missing or not an integer.
bool TakeStar(std::span<const FormatArg> args, std::size_t index, std::optional<int>& target,
              Conversion& conversion) {
    if (index >= args.size() || !args[index].IsInteger()) {
        return false;
    }
    const auto value = static_cast<int>(args[index].AsSigned());
    // A negative starred width means left-justified, as in printf: -6 adds the '-' flag and gives
    // width 6. A negative precision counts as none. Comparing addresses tells which of the two
    // fields target is.
    if (value < 0 && &target == &conversion.width) {
        conversion.flags.push_back('-');
        target = -value;
    } else {
        target = value < 0 ? std::optional<int>() : std::optional<int>(value);
    }
    return true;
}

// Copies the text up to the next % and moves behind it; false when no % is left.
bool CopyToNextPercent(std::wstring_view format, std::size_t& at, std::wstring& out) {
    if (at >= format.size()) {
        return false;
    }
    const auto percent = format.find(L'%', at);
    // When no % is found, percent is npos and the count npos - at still reaches the end, so the
    // rest of the format is copied.
    out.append(format.substr(at, percent - at));
    if (percent == std::wstring_view::npos) {
        at = format.size();
        return false;
    }
    // at now points just behind the %, which may be the end of the format.
    at = percent + 1;
    return true;
}

bool FormatPrintfInto(std::wstring_view format, std::span<const FormatArg> args, std::wstring& out) {
    // next walks the arguments in order. A conversion with stars takes its width, then its
    // precision, then its value, so "%*.*f" consumes three arguments.
    std::size_t next = 0;
    std::size_t at = 0;
    while (CopyToNextPercent(format, at, out)) {
        // "%%" outputs one % and takes no argument.
        if (at < format.size() && format[at] == L'%') {
            out.push_back(L'%');
            ++at;
            continue;
        }
        Conversion conversion;
        // A lone % at the very end reaches ParseConversion with nothing left to read, so it fails.
        if (!ParseConversion(format, at, conversion)) {
            return false;
        }
        if (conversion.widthFromArg && !TakeStar(args, next++, conversion.width, conversion)) {
            return false;
        }
        if (conversion.precisionFromArg && !TakeStar(args, next++, conversion.precision, conversion)) {
            return false;
        }
        // Running out of arguments fails; arguments left over after the last conversion are not
        // checked.
        if (next >= args.size() || !AppendConversion(out, conversion, args[next++])) {
            return false;
        }
    }
    return true;
}

bool FormatMessageInto(std::wstring_view format, std::span<const FormatArg> args, std::wstring& out) {
    std::size_t at = 0;
    while (CopyToNextPercent(format, at, out)) {
        // In this style a % that ends the format is kept as a literal %.
        if (at == format.size()) {
            out.push_back(L'%');
            break;
        }
        const wchar_t c = format[at];
        // Inserts are %1 to %99, and at most two digits are read, so "%123" is insert 12 followed
        // by the text "3". A spec between ! marks, such as "%1!5d!", is parsed as printf; without
        // one the insert prints as a string.
        if (c >= L'1' && c <= L'9') {
            std::size_t insert = static_cast<std::size_t>(c - L'0');
            ++at;
            if (at < format.size() && IsDigit(format[at])) {
                insert = insert * 10 + static_cast<std::size_t>(format[at++] - L'0');
            }
            Conversion conversion;
            conversion.type = L's';
            if (at < format.size() && format[at] == L'!') {
                const auto close = format.find(L'!', at + 1);
                if (close == std::wstring_view::npos) {
                    return false;
                }
                const std::wstring_view spec = format.substr(at + 1, close - at - 1);
                std::size_t specAt = 0;
                // The spec must be used up entirely: "!d!" passes, "!dx!" fails.
                if (!ParseConversion(spec, specAt, conversion) || specAt != spec.size()) {
                    return false;
                }
                at = close + 1;
            }
            // Inserts count from 1; a starred width and precision take the inserts that follow.
            std::size_t index = insert - 1;
            // In "%2!*.*s!" the width comes from %3, the precision from %4 and the value from %2.
            if (conversion.widthFromArg && !TakeStar(args, ++index, conversion.width, conversion)) {
                return false;
            }
            if (conversion.precisionFromArg && !TakeStar(args, ++index, conversion.precision, conversion)) {
                return false;
            }
            // insert is at least 1 here, so insert - 1 cannot wrap; an insert beyond the arguments
            // fails.
            if (insert > args.size() || !AppendConversion(out, conversion, args[insert - 1])) {
                return false;
            }
            continue;
        }
        ++at;
        switch (c) {
        case L'0':
            // "%0" ends the message at once; nothing after it is copied.
            return true;
        case L'n':
            // %n gives CR LF, not a lone LF.
            out += L"\r\n";
            break;
        case L'r':
            out.push_back(L'\r');
            break;
        case L't':
            out.push_back(L'\t');
            break;
        case L'%':
        case L' ':
        case L'.':
        case L'!':
            out.push_back(c);
            break;
        default:
            // Any other character after % is kept together with its %, so "%q" stays "%q".
            out.push_back(L'%');
            out.push_back(c);
            break;
        }
    }
    return true;
}

} // namespace

std::wstring FormatStringV(bool useFormatMessage, const wchar_t* format, std::span<const FormatArg> args) {
    // A null format gives an empty string without looking at the arguments.
    if (format == nullptr) {
        return {};
    }
    // A pointer value of 0xFFFF or less is a resource number, and its text is loaded from the
    // string tables; any other pointer is read as the format itself.
    const std::wstring text =
        IsIntResource(format)
            ? LoadStringResource(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(format)))
            : std::wstring(format);
    std::wstring out;
    // An empty format returns empty without checking the arguments.
    if (text.empty()) {
        return out;
    }
    out.reserve(text.size() + 32);
    const bool formatted =
        useFormatMessage ? FormatMessageInto(text, args, out) : FormatPrintfInto(text, args, out);
    if (!formatted) {
        // The raised message is itself FormatMessage-style. WithArgs fills %1 with the style's
        // name and %2 with the format text that failed.
        CTavrinException::CheckFailed(
            L"Insufficient number of arguments or incorrect\nargument types for the %1 "
            L"string:\n\n   '%2'",
            FormatLocation("Tavrin::Text::FormatStringV", __FILE__, __LINE__))
            .WithArgs(useFormatMessage ? L"FormatMessage" : L"printf format", text)
            .Throw();
    }
    return out;
}

} // namespace Tavrin::Text
