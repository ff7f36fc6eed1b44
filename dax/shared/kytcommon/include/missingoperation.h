// The error of an operation that this build does not provide yet.
#pragma once

#include "diagnostics/tavrinexception.h"

// Raises "<operation> is not available in this build: <what is missing>." located at the caller.
#define TAVRIN_MISSING_OPERATION(operation, missing)                                                         \
    ::Tavrin::CTavrinException(L"%1 is not available in this build: %2.")                                    \
        .WithArgs((operation), (missing))                                                                    \
        .SetLocation(TAVRIN_LOCATION())                                                                      \
        .Throw()
