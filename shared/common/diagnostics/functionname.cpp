// The qualified function name that error locations show, from the compiler's pretty function name.
#include "diagnostics/tavrinexception.h"

#include <cctype>

namespace Tavrin {

namespace {

constexpr std::string_view c_operator = "operator";

bool IsIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The position of the keyword "operator" as a whole word, or npos.
std::size_t FindOperatorKeyword(std::string_view name) {
    for (std::size_t at = name.find(c_operator); at != std::string_view::npos;
         at = name.find(c_operator, at + 1)) {
        const bool startsWord = at == 0 || !IsIdentifierChar(name[at - 1]);
        const std::size_t end = at + c_operator.size();
        const bool endsWord = end == name.size() || !IsIdentifierChar(name[end]);
        if (startsWord && endsWord) {
            return at;
        }
    }
    return std::string_view::npos;
}

} // namespace

std::string QualifiedFunctionName(std::string_view pretty) {
    // Template bindings: GCC "[with T = ...]", clang "[T = ...]".
    if (pretty.ends_with(']')) {
        if (const auto bracket = pretty.rfind(" ["); bracket != std::string_view::npos) {
            pretty = pretty.substr(0, bracket);
        }
    }
    // The parameter list: the parenthesis that matches the last closing one, so that qualifiers after it
    // (const, &, noexcept) fall away with it.
    const auto close = pretty.rfind(')');
    if (close == std::string_view::npos) {
        return std::string(pretty);
    }
    int depth = 0;
    std::size_t open = std::string_view::npos;
    for (std::size_t i = close + 1; i-- > 0;) {
        if (pretty[i] == ')') {
            ++depth;
        } else if (pretty[i] == '(' && --depth == 0) {
            open = i;
            break;
        }
    }
    if (open == std::string_view::npos) {
        return std::string(pretty);
    }
    std::string_view name = pretty.substr(0, open);
    // The return type ends at the last blank outside angle brackets before the name; an operator's own
    // symbols and a conversion operator's type do not count.
    const auto keyword = FindOperatorKeyword(name);
    const std::size_t scanEnd = keyword == std::string_view::npos ? name.size() : keyword;
    depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < scanEnd; ++i) {
        if (name[i] == '<' || name[i] == '(') {
            ++depth;
        } else if (name[i] == '>' || name[i] == ')') {
            --depth;
        } else if (name[i] == ' ' && depth == 0) {
            start = i + 1;
        }
    }
    std::string result(name.substr(start));
    // Operators are shown as "operator <<", with a blank before the symbol.
    if (const auto at = FindOperatorKeyword(result); at != std::string::npos) {
        const std::size_t end = at + c_operator.size();
        if (end < result.size() && !IsIdentifierChar(result[end]) && result[end] != ' ') {
            result.insert(end, 1, ' ');
        }
    }
    return result;
}

} // namespace Tavrin
