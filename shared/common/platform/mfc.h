// The few MFC types the module meets: exceptions thrown by pointer, and the application object base.
#pragma once

#include "platform/hresult.h"

#include <string>

namespace Tavrin::Platform {

// MFC exceptions are thrown as pointers and freed by their catcher with Delete().
class CException {
public:
    CException() = default;
    CException(const CException&) = delete;
    CException& operator=(const CException&) = delete;
    virtual ~CException() = default;

    // Copies the message into buffer (at most maxChars characters with the terminator); false if none.
    virtual bool GetErrorMessage(wchar_t* buffer, unsigned maxChars) const;
    virtual const char* GetRuntimeClassName() const noexcept { return "CException"; }
    void Delete() noexcept { delete this; }
};

class CMemoryException : public CException {
public:
    const char* GetRuntimeClassName() const noexcept override { return "CMemoryException"; }
};

// An MFC exception that carries a message text.
class CSimpleException : public CException {
public:
    explicit CSimpleException(std::wstring message) : m_message(std::move(message)) {}
    bool GetErrorMessage(wchar_t* buffer, unsigned maxChars) const override;
    const char* GetRuntimeClassName() const noexcept override { return "CSimpleException"; }

private:
    std::wstring m_message;
};

class CWinApp {
public:
    explicit CWinApp(const wchar_t* appName = nullptr) : m_appName(appName ? appName : L"") {}
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    virtual ~CWinApp() = default;
    virtual bool InitInstance() { return true; }
    virtual int ExitInstance() { return 0; }
    const std::wstring& AppName() const noexcept { return m_appName; }

private:
    std::wstring m_appName;
};

} // namespace Tavrin::Platform
