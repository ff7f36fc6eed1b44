// The CTavrinException that a call raises, for tests that look at its message and location.
#pragma once

#include "diagnostics/tavrinexception.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace Tavrin::TestSupport {

template <typename Call> CTavrinException Raised(Call&& call) {
    try {
        std::forward<Call>(call)();
    } catch (const CTavrinException& error) {
        return error;
    }
    ADD_FAILURE() << "no CTavrinException was raised";
    return CTavrinException();
}

// The full message of the CTavrinException that a call raises.
template <typename Call> std::wstring MessageOf(Call&& call) {
    return Raised(std::forward<Call>(call)).GetFullMessage();
}

} // namespace Tavrin::TestSupport
