// ATL's exception: a status code thrown by value.
#pragma once

#include "platform/hresult.h"

#include "platform/windowsmacros_push.h"

namespace Tavrin::Platform {

class CAtlException {
public:
    explicit CAtlException(HRESULT hr = E_FAIL) noexcept : m_hr(hr) {}
    operator HRESULT() const noexcept { return m_hr; }
    HRESULT m_hr;
};

} // namespace Tavrin::Platform

#include "platform/windowsmacros_pop.h"
