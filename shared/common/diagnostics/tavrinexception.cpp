/*
 * Implements the module's one exception type, which turns a message, a string resource, an error
 * code, or a standard, Boost, COM or MFC exception into an HRESULT and a message. Each constructor
 * and mutator ends by calling ComposeNarrowText, so the UTF-8 text that what() returns always
 * matches the current state. WithArgs fills the message template, and SetLocation keeps only the
 * first location it is given. AnalyzeCOMError maps a code to its HRESULT and takes its text from
 * COM error information or from SystemErrorText. The destruction hook and the MFC message provider
 * are process-wide atomics, and Detail::RaiseCheck builds and throws the failures of the check
 * macros.
 */
#include "diagnostics/tavrinexception.h"

#include "platform/codepage.h"
#include "platform/mfc.h"
#include "platform/systemerror.h"
#include "platform/unicode.h"
#include "text/tavrintext.h"

#include <boost/system/system_error.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>

namespace Tavrin {

namespace {

// Null means no hook; the destructor loads it each time, so a hook set later applies to exceptions
// that already exist.
std::atomic<ExceptionHook> g_exceptionHook{nullptr};
// Starts at the default, and SetCExceptionMessageProvider(nullptr) puts the default back, so the
// constructor that takes a CException can always call the loaded provider.
std::atomic<CExceptionMessageProvider> g_messageProvider{&DefaultCExceptionMessage};

// The message that Throw raises in place of an exception whose code is not a failure.
constexpr const wchar_t* c_successThrown =
    L"An API call failed but returned success (S_OK, S_FALSE, ERROR_SUCCESS) or did not call SetLastError or "
    L"SetErrorInfo to clarify the problem cause.";

// Number 0 stays 0, a success code; any other number is clamped into 512..65535 and put in the low
// bits, so 300 gives 0x80430200 and 70000 gives 0x8043FFFF.
HRESULT ResourceHResult(int number) {
    if (number == 0) {
        return 0;
    }
    const int clamped = std::clamp(number, 512, 65535);
    return MakeHResult(0x80430000U | static_cast<std::uint32_t>(clamped));
}

// Each replacement leaves a single '\n' at 'at', and the increment steps past it, so "a\r\n\r\nb"
// becomes "a\n\nb".
std::wstring ReplaceCrLf(std::wstring text) {
    std::size_t at = 0;
    while ((at = text.find(L"\r\n", at)) != std::wstring::npos) {
        text.replace(at, 2, L"\n");
        ++at;
    }
    return text;
}

} // namespace

CTavrinException::CTavrinException(std::wstring message)
    : m_hresult(c_hrTavrinMessage), m_message(std::move(message)) {
    ComposeNarrowText();
}

// A null pointer leaves the message empty and never composes the narrow text, so what() returns
// "".
CTavrinException::CTavrinException(const wchar_t* messageOrResource) : m_hresult(c_hrTavrinMessage) {
    if (messageOrResource == nullptr) {
        return;
    }
    m_message = Text::IsIntResource(messageOrResource)
                    ? Text::LoadStringResource(
                          static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(messageOrResource)))
                    : std::wstring(messageOrResource);
    ComposeNarrowText();
}

CTavrinException::CTavrinException(int resourceNumber) : m_hresult(ResourceHResult(resourceNumber)) {
    m_message = Text::LoadStringResource(static_cast<std::uint32_t>(resourceNumber));
    ComposeNarrowText();
}

// A positive code is read as a Win32 error, and an empty text is filled from the code, inside
// AnalyzeCOMError.
CTavrinException::CTavrinException(HRESULT code, std::wstring text) : m_message(std::move(text)) {
    AnalyzeCOMError(code);
    ComposeNarrowText();
}

CTavrinException::CTavrinException(const Platform::_com_error& error) {
    AnalyzeCOMError(error.Error(), error.ErrorInfo());
    ComposeNarrowText();
}

CTavrinException::CTavrinException(const std::exception& error)
    : m_hresult(c_hrTavrinMessage), m_message(Platform::FromAnsi(error.what())) {
    ComposeNarrowText();
}

CTavrinException::CTavrinException(const boost::system::system_error& error)
    : m_message(Platform::FromAnsi(error.what())) {
    // A system error number reaches hosts as the Windows code that they know.
    const auto& category = error.code().category();
    const bool systemNumber =
        category == boost::system::system_category() || category == boost::system::generic_category();
    // A code of another category is passed on as it is, and a positive value is then read as a
    // Win32 error.
    AnalyzeCOMError(systemNumber ? Platform::HResultFromErrno(error.code().value()) : error.code().value());
    ComposeNarrowText();
}

CTavrinException::CTavrinException(const Platform::CException& error)
    : m_hresult(c_hrTavrinMessage), m_message(GetCExceptionMessageProvider()(error)) {
    ComposeNarrowText();
}

// Runs for every object, including the copy that throw *this makes, so the hook can be called more
// than once for one failure.
CTavrinException::~CTavrinException() {
    if (const auto hook = g_exceptionHook.load()) {
        hook(*this);
    }
}

// m_message stays the template, so calling WithArgs again substitutes afresh and replaces the
// earlier text and arguments; stray CR LF pairs are reduced to LF.
CTavrinException& CTavrinException::WithArgs(const Text::FormatArg& arg1) {
    const std::wstring text1 = arg1.ToText();
    m_text = ReplaceCrLf(Text::FormatString(m_message, text1));
    m_arguments = Text::FormatPrintf(L"\nArg%d: '%s'", 1, text1);
    ComposeNarrowText();
    return *this;
}

CTavrinException& CTavrinException::WithArgs(const Text::FormatArg& arg1, const Text::FormatArg& arg2) {
    const std::wstring text1 = arg1.ToText();
    const std::wstring text2 = arg2.ToText();
    m_text = ReplaceCrLf(Text::FormatString(m_message, text1, text2));
    m_arguments =
        Text::FormatPrintf(L"\nArg%d: '%s'", 1, text1) + Text::FormatPrintf(L"\nArg%d: '%s'", 2, text2);
    ComposeNarrowText();
    return *this;
}

// An empty location still sets m_hasLocation but leaves m_location empty, so a later call can
// still set it.
CTavrinException& CTavrinException::SetLocation(std::wstring where) {
    if (m_location.empty()) {
        m_location = std::move(where);
        m_hasLocation = true;
        ComposeNarrowText();
    }
    return *this;
}

CTavrinException& CTavrinException::SetLocation(const wchar_t* whereOrResource) {
    if (!m_location.empty() || whereOrResource == nullptr) {
        return *this;
    }
    return SetLocation(Text::IsIntResource(whereOrResource)
                           ? Text::LoadStringResource(static_cast<std::uint32_t>(
                                 reinterpret_cast<std::uintptr_t>(whereOrResource)))
                           : std::wstring(whereOrResource));
}

// A success code does not throw itself: a new exception carrying c_successThrown and this
// function's location is thrown instead.
void CTavrinException::Throw() const {
    if (Failed(m_hresult)) {
        throw *this;
    }
    CTavrinException(c_successThrown).SetLocation(TAVRIN_LOCATION()).Throw();
}

void CTavrinException::ThrowIfFailed() const {
    if (Failed(m_hresult)) {
        Throw();
    }
}

// Codes 0 and 1 and negative codes are compared as HRESULTs; for example 1 matches S_FALSE, while
// 5 is compared with HResultFromWin32(5).
bool CTavrinException::Matches(std::int64_t code) const noexcept {
    const HRESULT form =
        code >= 2 ? HResultFromWin32(static_cast<std::uint32_t>(code)) : static_cast<HRESULT>(code);
    return m_hresult == form;
}

// S_OK and S_FALSE change nothing. Otherwise the error information, either the one passed in or
// the thread's own, replaces both message and location, even a caller's text, but only when its
// help context is 0 or equals the resulting HRESULT.
CTavrinException& CTavrinException::AnalyzeCOMError(HRESULT code,
                                                    std::shared_ptr<const Platform::IErrorInfo> errorInfo) {
    if (code == S_OK || code == S_FALSE) {
        return *this;
    }
    m_hresult = code <= 0 ? code : HResultFromWin32(static_cast<std::uint32_t>(code));
    if (code < 0 && code != CO_E_NOTINITIALIZED) {
        if (!errorInfo) {
            errorInfo = Platform::GetErrorInfo();
        }
        if (errorInfo) {
            const auto helpContext = HelpContextFromErrorInfo(*errorInfo);
            if (helpContext == 0 || helpContext == static_cast<std::uint32_t>(m_hresult)) {
                m_message = DescriptionFromErrorInfo(*errorInfo);
                m_location = SourceFromErrorInfo(*errorInfo);
            }
        }
    }
    // Reached for a failure code with no usable error information, so a CTavrinException(hr, L"")
    // still ends up with a message.
    if (m_message.empty()) {
        m_message = SystemErrorText(m_hresult);
    }
    m_hasLocation = !m_location.empty();
    ComposeNarrowText();
    return *this;
}

// A cause recorded with WithSystemError takes precedence; otherwise only a failed code in facility
// 7 counts as a system error.
HRESULT CTavrinException::GetSystemError() const noexcept {
    if (m_systemError != 0) {
        return m_systemError;
    }
    constexpr std::uint32_t c_facilityWin32 = 7;
    return Failed(m_hresult) && FacilityOf(m_hresult) == c_facilityWin32 ? m_hresult : 0;
}

CTavrinException& CTavrinException::WithSystemError(HRESULT cause) {
    m_systemError = cause;
    ComposeNarrowText();
    return *this;
}

// The order of the message is: the text, then the cause if it differs from the code, then the
// HResultText line, the location and, after a WithArgs, the "ArgN" lines. Without a location the
// message is the text and cause alone.
std::wstring CTavrinException::GetFullMessage() const {
    const bool substituted = !m_text.empty();
    std::wstring text = substituted ? m_text : m_message;
    if (m_systemError != 0 && m_systemError != m_hresult) {
        text += Text::FormatPrintf(L"\nCause: %s (0x%08X)", SystemErrorText(m_systemError),
                                   static_cast<std::uint32_t>(m_systemError));
    }
    if (!m_hasLocation) {
        return text;
    }
    const std::wstring location = m_location.empty() ? std::wstring() : L"\n" + m_location;
    return Text::FormatPrintf(L"%s\n%s%s%s", text, HResultText(m_hresult), location,
                              substituted ? m_arguments : std::wstring());
}

// Must follow every change to a field that GetFullMessage reads, because what() returns a pointer
// into this string.
void CTavrinException::ComposeNarrowText() {
    m_narrowText = Platform::ToUtf8(GetFullMessage());
}

const char* CTavrinException::what() const noexcept {
    return m_narrowText.c_str();
}

// Sets the code after construction, which skips AnalyzeCOMError, so neither the message nor the
// location is taken from the code.
CTavrinException CTavrinException::FromCode(HRESULT hr, std::wstring message) {
    CTavrinException error{std::move(message)};
    error.m_hresult = hr;
    error.ComposeNarrowText();
    return error;
}

// The template stays unsubstituted until WithArgs fills %1 and %2.
CTavrinException CTavrinException::CheckFailed(const wchar_t* messageTemplate, std::wstring location) {
    CTavrinException error = FromCode(c_hrCheckFailed, messageTemplate);
    error.SetLocation(std::move(location));
    return error;
}

void SetExceptionHook(ExceptionHook hook) noexcept {
    g_exceptionHook.store(hook);
}
ExceptionHook GetExceptionHook() noexcept {
    return g_exceptionHook.load();
}

void SetCExceptionMessageProvider(CExceptionMessageProvider provider) noexcept {
    g_messageProvider.store(provider != nullptr ? provider : &DefaultCExceptionMessage);
}
CExceptionMessageProvider GetCExceptionMessageProvider() noexcept {
    return g_messageProvider.load();
}

// The buffer is zeroed first, so if GetErrorMessage writes nothing the message is empty and the
// class-name text is used instead.
std::wstring DefaultCExceptionMessage(const Platform::CException& error) {
    std::array<wchar_t, 520> buffer{};
    error.GetErrorMessage(buffer.data(), static_cast<unsigned>(buffer.size()));
    std::wstring message(buffer.data());
    if (message.empty()) {
        message = Text::FormatPrintf(L"Unspecific '%s' type exception.", error.GetRuntimeClassName());
    }
    return message;
}

// errno is restored because the formatting and conversions may change it, and a caller may still
// need to read it.
std::wstring FormatLocation(std::string_view function, std::string_view file, int line) {
    const int savedErrno = errno;
    std::wstring location = Text::FormatPrintf(L"Function: '%s()'   \nFile: '%s'   \nLine: %d",
                                               Platform::FromAnsi(function), Platform::FromAnsi(file), line);
    errno = savedErrno;
    return location;
}

// GetHelpContext failing is raised through the HRESULT constructor, so its empty text is filled
// from the failing code.
std::uint32_t HelpContextFromErrorInfo(const Platform::IErrorInfo& info) {
    std::uint32_t helpContext = 0;
    const HRESULT hr = info.GetHelpContext(helpContext);
    if (Failed(hr)) {
        CTavrinException(hr, L"").SetLocation(TAVRIN_LOCATION()).Throw();
    }
    return helpContext;
}

std::wstring DescriptionFromErrorInfo(const Platform::IErrorInfo& info) {
    std::wstring description;
    const HRESULT hr = info.GetDescription(description);
    if (Failed(hr)) {
        CTavrinException(hr, L"").SetLocation(TAVRIN_LOCATION()).Throw();
    }
    return description;
}

std::wstring SourceFromErrorInfo(const Platform::IErrorInfo& info) {
    std::wstring source;
    const HRESULT hr = info.GetSource(source);
    if (Failed(hr)) {
        CTavrinException(hr, L"").SetLocation(TAVRIN_LOCATION()).Throw();
    }
    return source;
}

namespace Detail {

// The location comes from the caller's site as the macros pass it, and the quoted expression
// becomes %1 of the template.
void RaiseCheck(const wchar_t* messageTemplate, std::string_view expression, std::string_view prettyFunction,
                std::string_view file, int line) {
    CTavrinException::CheckFailed(messageTemplate,
                                  FormatLocation(QualifiedFunctionName(prettyFunction), file, line))
        .WithArgs(Platform::FromAnsi(expression))
        .Throw();
}

// The explanation becomes %2, as c_conditionExplainedTemplate expects.
void RaiseCheck(const wchar_t* messageTemplate, std::string_view expression,
                const Text::FormatArg& explanation, std::string_view prettyFunction, std::string_view file,
                int line) {
    CTavrinException::CheckFailed(messageTemplate,
                                  FormatLocation(QualifiedFunctionName(prettyFunction), file, line))
        .WithArgs(Platform::FromAnsi(expression), explanation)
        .Throw();
}

} // namespace Detail

} // namespace Tavrin
