// The one exception type of the module and what makes and translates it, without the check macros:
// what a host includes to catch errors.
#pragma once

#include "platform/com.h"
#include "platform/hresult.h"
#include "text/formatarg.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace boost::system {
class system_error;
}

namespace Tavrin {

namespace Platform {
class CException;
}

inline constexpr HRESULT c_hrTavrinMessage = MakeHResult(0x80430000);
inline constexpr HRESULT c_hrCheckFailed = MakeHResult(0x80434343);

inline constexpr const wchar_t* c_conditionTemplate = L"This condition is false:\n\n   '%1'";
inline constexpr const wchar_t* c_conditionExplainedTemplate =
    L"This condition is false:\n\n   '%1'\n\nExplanation: %2";
inline constexpr const wchar_t* c_pointerTemplate = L"This pointer is NULL:\n\n   '%1'";
inline constexpr const wchar_t* c_derivationTemplate = L"Instance '%1' is not derived from class '%2'.";
inline constexpr const wchar_t* c_createInstanceTemplate =
    L"CreateInstance() returned the following error:\n   %4\n   %5\n\nVariable:  %1\nCoClass:  %2 (%3)";

class CTavrinException : public std::exception {
public:
    // Code 0 and an empty message; the start of a translation.
    CTavrinException() = default;
    explicit CTavrinException(std::wstring message);
    // A string, or a resource number carried in the pointer (values up to 0xFFFF).
    explicit CTavrinException(const wchar_t* messageOrResource);
    // The string resource of that number; hresult carries the number, clamped to 512..65535.
    explicit CTavrinException(int resourceNumber);
    // An error code through AnalyzeCOMError; an empty text is filled from the code.
    CTavrinException(HRESULT code, std::wstring text);
    explicit CTavrinException(const Platform::_com_error& error);
    explicit CTavrinException(const std::exception& error);
    explicit CTavrinException(const boost::system::system_error& error);
    explicit CTavrinException(const Platform::CException& error);

    CTavrinException(const CTavrinException&) = default;
    CTavrinException(CTavrinException&&) noexcept = default;
    CTavrinException& operator=(const CTavrinException&) = default;
    CTavrinException& operator=(CTavrinException&&) noexcept = default;
    ~CTavrinException() override;

    CTavrinException& WithArgs(const Text::FormatArg& arg1);
    CTavrinException& WithArgs(const Text::FormatArg& arg1, const Text::FormatArg& arg2);
    // Records where the exception arose; a location that is already there stays.
    CTavrinException& SetLocation(std::wstring where);
    CTavrinException& SetLocation(const wchar_t* whereOrResource);

    [[noreturn]] void Throw() const;
    void ThrowIfFailed() const;

    // Clears hresult when it is one of the codes; a code of 2 or more is a system error number and is
    // compared in its HRESULT form.
    template <typename... Codes>
    requires(sizeof...(Codes) <= 9) CTavrinException& IgnoreErrors(Codes... codes) {
        const HRESULT before = m_hresult;
        ((m_hresult != 0 && Matches(static_cast<std::int64_t>(codes)) ? (m_hresult = 0) : 0), ...);
        if (m_hresult != before) {
            ComposeNarrowText();
        }
        return *this;
    }

    CTavrinException& AnalyzeCOMError(HRESULT code,
                                      std::shared_ptr<const Platform::IErrorInfo> errorInfo = {});

    std::wstring GetFullMessage() const;
    // The full message in UTF-8, composed when the exception was made or last changed; a const
    // exception's text never changes, so the pointer stays valid for its life and threads may share it.
    const char* what() const noexcept override;

    HRESULT GetHResult() const noexcept { return m_hresult; }
    // The system's cause, a Windows error in facility WIN32 (0x8007xxxx): the one recorded with
    // WithSystemError, else the code itself when it is such an error; 0 when the failure has none.
    HRESULT GetSystemError() const noexcept;
    // Records the system's cause of a failure whose own code says something else (a user message that a
    // file cannot be opened); the full message then names it. 0 records nothing.
    CTavrinException& WithSystemError(HRESULT cause);
    bool HasLocation() const noexcept { return m_hasLocation; }
    const std::wstring& GetMessage() const noexcept { return m_message; }
    const std::wstring& GetText() const noexcept { return m_text; }
    const std::wstring& GetLocation() const noexcept { return m_location; }
    const std::wstring& GetArguments() const noexcept { return m_arguments; }

    // An exception with exactly this code and message, without analysing the code.
    static CTavrinException FromCode(HRESULT hr, std::wstring message);
    // An exception with the code of a failed check and a location; the checks start from it.
    static CTavrinException CheckFailed(const wchar_t* messageTemplate, std::wstring location);

private:
    bool Matches(std::int64_t code) const noexcept;
    void ComposeNarrowText();

    HRESULT m_hresult = 0;
    HRESULT m_systemError = 0;
    bool m_hasLocation = false;
    std::wstring m_message;
    std::wstring m_text;
    std::wstring m_location;
    std::wstring m_arguments;
    std::string m_narrowText;
};

// Called with every CTavrinException as it is destroyed; set once at start-up.
using ExceptionHook = void (*)(const CTavrinException&) noexcept;
void SetExceptionHook(ExceptionHook hook) noexcept;
ExceptionHook GetExceptionHook() noexcept;

// Gives the text of an MFC exception.
using CExceptionMessageProvider = std::wstring (*)(const Platform::CException&);
void SetCExceptionMessageProvider(CExceptionMessageProvider provider) noexcept;
CExceptionMessageProvider GetCExceptionMessageProvider() noexcept;
// What the module installs: the exception's own message, else "Unspecific '%s' type exception.".
std::wstring DefaultCExceptionMessage(const Platform::CException& error);

// "Function: '%s()'   \nFile: '%s'   \nLine: %d"; the thread's last-error value (errno) is kept.
std::wstring FormatLocation(std::string_view function, std::string_view file, int line);
// The qualified name of a function from the compiler's pretty name: no return type, parameters or
// template bindings, and a blank after "operator" before a symbol ("Tavrin::Kyt::Common::operator <<").
std::string QualifiedFunctionName(std::string_view prettyFunction);

CTavrinException TranslateCurrentException(std::string_view function, std::string_view file, int line);

std::wstring HResultText(HRESULT hr);
std::wstring SystemErrorText(HRESULT hr);

// The reads of COM error information; a read that fails raises its code with its own location.
std::uint32_t HelpContextFromErrorInfo(const Platform::IErrorInfo& info);
std::wstring DescriptionFromErrorInfo(const Platform::IErrorInfo& info);
std::wstring SourceFromErrorInfo(const Platform::IErrorInfo& info);

// The reserve freed on the first out-of-memory translation, so that reporting it has memory to use.
namespace EmergencyReserve {
inline constexpr std::size_t c_size = 5'000'000;
bool IsHeld() noexcept;
void Release() noexcept;
} // namespace EmergencyReserve

namespace Detail {
[[noreturn]] void RaiseCheck(const wchar_t* messageTemplate, std::string_view expression,
                             std::string_view prettyFunction, std::string_view file, int line);
[[noreturn]] void RaiseCheck(const wchar_t* messageTemplate, std::string_view expression,
                             const Text::FormatArg& explanation, std::string_view prettyFunction,
                             std::string_view file, int line);
} // namespace Detail

} // namespace Tavrin
