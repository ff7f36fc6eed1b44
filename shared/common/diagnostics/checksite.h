// Checks that a public operation raises from the helpers it calls: the location that hosts see is the
// operation's own (its function, source and line, taken once where it begins), whichever helper finds the
// fault, so that the operation can be split into short functions without changing what hosts see.
#pragma once

#include "diagnostics/tavrinexception.h"

#include <string>
#include <string_view>

namespace Tavrin {

struct CheckSite {
    std::string_view prettyFunction;
    std::string_view file;
    int line = 0;
};

// The location text of the site, for SetLocation.
inline std::wstring LocationOf(const CheckSite& site) {
    return FormatLocation(QualifiedFunctionName(site.prettyFunction), site.file, site.line);
}

} // namespace Tavrin

// The site of the enclosing function, taken where a public operation begins.
#define TAVRIN_CHECK_SITE() (::Tavrin::CheckSite{__PRETTY_FUNCTION__, __FILE__, __LINE__})

// CheckCondition, located at site.
#define CheckConditionAt(site, condition)                                                                    \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            const ::Tavrin::CheckSite& tavrinSite = (site);                                                  \
            ::Tavrin::Detail::RaiseCheck(::Tavrin::c_conditionTemplate, #condition,                          \
                                         tavrinSite.prettyFunction, tavrinSite.file, tavrinSite.line);       \
        }                                                                                                    \
    } while (false)

// CheckConditionStated, located at site.
#define CheckConditionStatedAt(site, condition, statedCondition)                                             \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            const ::Tavrin::CheckSite& tavrinSite = (site);                                                  \
            ::Tavrin::Detail::RaiseCheck(::Tavrin::c_conditionTemplate, (statedCondition),                   \
                                         tavrinSite.prettyFunction, tavrinSite.file, tavrinSite.line);       \
        }                                                                                                    \
    } while (false)

// CheckConditionExplained, located at site.
#define CheckConditionExplainedAt(site, condition, explanation)                                              \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            const ::Tavrin::CheckSite& tavrinSite = (site);                                                  \
            ::Tavrin::Detail::RaiseCheck(::Tavrin::c_conditionExplainedTemplate, #condition, (explanation),  \
                                         tavrinSite.prettyFunction, tavrinSite.file, tavrinSite.line);       \
        }                                                                                                    \
    } while (false)
