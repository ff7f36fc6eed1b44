// The condition check for a condition that this port writes in its own terms while its message quotes
// the condition as the module states it (for example "cstrApplication != _T(\"\")").
#pragma once

#include "diagnostics/tavrinexception.h"

#define CheckConditionStated(condition, statedCondition)                                                     \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            ::Tavrin::Detail::RaiseCheck(::Tavrin::c_conditionTemplate, (statedCondition),                   \
                                         __PRETTY_FUNCTION__, __FILE__, __LINE__);                           \
        }                                                                                                    \
    } while (false)
