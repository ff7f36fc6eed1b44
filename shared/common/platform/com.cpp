/*
 * Gives plain error information its fixed answers, always with S_OK, and keeps one
 * error-information pointer per thread. GetErrorInfo hands the pointer over and leaves the slot
 * empty.
 */
#include "platform/com.h"

#include <utility>

namespace Tavrin::Platform {

namespace {
thread_local std::shared_ptr<const IErrorInfo> t_errorInfo;
}

HRESULT ErrorInfo::GetDescription(std::wstring& description) const {
    description = m_description;
    return S_OK;
}

HRESULT ErrorInfo::GetSource(std::wstring& source) const {
    source = m_source;
    return S_OK;
}

HRESULT ErrorInfo::GetHelpContext(std::uint32_t& helpContext) const {
    helpContext = m_helpContext;
    return S_OK;
}

void SetErrorInfo(std::shared_ptr<const IErrorInfo> info) noexcept {
    t_errorInfo = std::move(info);
}

std::shared_ptr<const IErrorInfo> GetErrorInfo() noexcept {
    // exchange returns the held pointer and stores null, so a second read without a new
    // SetErrorInfo returns null.
    return std::exchange(t_errorInfo, nullptr);
}

} // namespace Tavrin::Platform
