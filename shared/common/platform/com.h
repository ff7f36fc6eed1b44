// The COM error-information types that the error model translates: a per-thread error-information
// slot and the _com_error exception.
#pragma once

#include "platform/hresult.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Tavrin::Platform {

// Error information that a failing call leaves for its caller; each read may itself fail.
class IErrorInfo {
public:
    virtual ~IErrorInfo() = default;
    virtual HRESULT GetDescription(std::wstring& description) const = 0;
    virtual HRESULT GetSource(std::wstring& source) const = 0;
    virtual HRESULT GetHelpContext(std::uint32_t& helpContext) const = 0;
};

// Plain error information with fixed answers.
class ErrorInfo final : public IErrorInfo {
public:
    ErrorInfo(std::wstring description, std::wstring source, std::uint32_t helpContext = 0)
        : m_description(std::move(description)), m_source(std::move(source)), m_helpContext(helpContext) {}
    HRESULT GetDescription(std::wstring& description) const override;
    HRESULT GetSource(std::wstring& source) const override;
    HRESULT GetHelpContext(std::uint32_t& helpContext) const override;

private:
    std::wstring m_description;
    std::wstring m_source;
    std::uint32_t m_helpContext;
};

// The thread's error-information slot; reading it empties it, as in COM.
void SetErrorInfo(std::shared_ptr<const IErrorInfo> info) noexcept;
std::shared_ptr<const IErrorInfo> GetErrorInfo() noexcept;

class _com_error {
public:
    explicit _com_error(HRESULT hr, std::shared_ptr<const IErrorInfo> info = {}) noexcept
        : m_hr(hr), m_info(std::move(info)) {}
    HRESULT Error() const noexcept { return m_hr; }
    const std::shared_ptr<const IErrorInfo>& ErrorInfo() const noexcept { return m_info; }

private:
    HRESULT m_hr;
    std::shared_ptr<const IErrorInfo> m_info;
};

} // namespace Tavrin::Platform
