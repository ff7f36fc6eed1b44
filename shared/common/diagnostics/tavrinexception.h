// The one exception type of the module, the checks that raise it, and the translation of any other
// exception into it. Hosts that only catch errors include tavrinexceptiontype.h instead: the macros
// here have names that a host's classes may use too.
#pragma once

#include "diagnostics/tavrinexceptiontype.h"

// The location text of the enclosing function, for SetLocation.
#define TAVRIN_LOCATION()                                                                                    \
    ::Tavrin::FormatLocation(::Tavrin::QualifiedFunctionName(__PRETTY_FUNCTION__), __FILE__, __LINE__)

// Inside a catch-all handler: the exception in flight as a CTavrinException located here.
#define TAVRIN_TRANSLATE_CURRENT_EXCEPTION()                                                                 \
    ::Tavrin::TranslateCurrentException(::Tavrin::QualifiedFunctionName(__PRETTY_FUNCTION__), __FILE__,      \
                                        __LINE__)

// Raises the condition check, quoting the condition as written.
#define CheckCondition(condition)                                                                            \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            ::Tavrin::Detail::RaiseCheck(::Tavrin::c_conditionTemplate, #condition, __PRETTY_FUNCTION__,     \
                                         __FILE__, __LINE__);                                                \
        }                                                                                                    \
    } while (false)

// The condition check with an explanation for the reader of the message.
#define CheckConditionExplained(condition, explanation)                                                      \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            ::Tavrin::Detail::RaiseCheck(::Tavrin::c_conditionExplainedTemplate, #condition, (explanation),  \
                                         __PRETTY_FUNCTION__, __FILE__, __LINE__);                           \
        }                                                                                                    \
    } while (false)

// Raises the pointer check, quoting the pointer expression as written.
#define CheckPointer(pointer)                                                                                \
    do {                                                                                                     \
        if ((pointer) == nullptr) {                                                                          \
            ::Tavrin::Detail::RaiseCheck(::Tavrin::c_pointerTemplate, #pointer, __PRETTY_FUNCTION__,         \
                                         __FILE__, __LINE__);                                                \
        }                                                                                                    \
    } while (false)
