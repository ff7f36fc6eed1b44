// The CTavrinException that a call raises, for tests that look at its message and location.
#pragma once

#include "diagnostics/tavrinexception.h"

#include <gtest/gtest.h>

namespace Tavrin::Kyt::Common::Testing {

template <typename Call> CTavrinException Raised(Call&& call) {
    try {
        std::forward<Call>(call)();
    } catch (const CTavrinException& error) {
        return error;
    }
    ADD_FAILURE() << "no CTavrinException was raised";
    return CTavrinException();
}

} // namespace Tavrin::Kyt::Common::Testing
