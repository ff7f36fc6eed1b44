// Texts for status codes: the facility table and the system's messages.
#include "diagnostics/tavrinexception.h"

#include "platform/codepage.h"
#include "platform/systemerror.h"
#include "text/tavrintext.h"

#include <string_view>

namespace Tavrin {

namespace {

struct Named {
    std::uint32_t value;
    std::wstring_view name;
};

constexpr Named c_facilities[] = {
    {0, L"SYSTEM"},
    {1, L"RPC"},
    {2, L"DISPATCH"},
    {3, L"STORAGE"},
    {4, L"ITF"},
    {7, L"WIN32"},
    {8, L"WINDOWS"},
    {9, L"SECURITY"},
    {10, L"CONTROL"},
    {11, L"CERT"},
    {12, L"INTERNET"},
    {13, L"NS"},
    {14, L"MSMQ"},
    {15, L"SETUPAPI"},
    {16, L"SCARD"},
    {17, L"COMPLUS"},
    {18, L"AAF"},
    {19, L"URT"},
    {20, L"ACS"},
    {21, L"DPLAY"},
    {22, L"UMI"},
    {23, L"SXS"},
    {24, L"WINDOWS_CE"},
    {25, L"HTTP"},
    {26, L"COMMONLOG"},
    {27, L"VIDEO"},
    {28, L"FILTER_MANAGER"},
    {29, L"MONITOR"},
    {30, L"GRAPHICS_KERNEL"},
    {31, L"USERMODE_FILTER_MANAGER"},
    {32, L"BACKGROUNDCOPY"},
    {33, L"WIA"},
    {34, L"STATE_MANAGEMENT"},
    {35, L"METADIRECTORY"},
    {36, L"WINDOWSUPDATE"},
    {37, L"DIRECTORYSERVICE"},
    {38, L"GRAPHICS"},
    {39, L"SHELL"},
    {40, L"INK"},
    {41, L"TPM_SOFTWARE"},
    {48, L"PLA"},
    {49, L"FVE"},
    {50, L"FWP"},
    {51, L"WINRM"},
    {52, L"NDIS"},
    {53, L"HYPERVISOR"},
    {54, L"IPSEC"},
    {67, L"Tavrin"},
    {80, L"WINDOWS_DEFENDER"},
};

// The COM codes that have a message of their own on the platform the module came from. Codes of facility
// WIN32 carry Windows error codes, whose texts are those of the system error numbers they translate; the
// one such code listed here is out of memory, which the module reports in its HRESULT form.
constexpr Named c_comMessages[] = {
    {0x8007000E, L"Not enough memory resources are available to complete this operation."},
    {0x80004001, L"Not implemented"},
    {0x80004002, L"No such interface supported"},
    {0x80004003, L"Invalid pointer"},
    {0x80004004, L"Operation aborted"},
    {0x80004005, L"Unspecified error"},
    {0x8000FFFF, L"Catastrophic failure"},
    {0x800401F0, L"CoInitialize has not been called."},
    {0x80010106, L"Cannot change thread mode after it is set."},
};

constexpr std::wstring_view c_accessViolation =
    L"Access Violation. An instruction referenced memory at an invalid address.";

std::wstring ComMessage(std::uint32_t code) {
    for (const auto& entry : c_comMessages) {
        if (entry.value == code) {
            return std::wstring(entry.name);
        }
    }
    return {};
}

// The system's message for one code, or nothing.
std::wstring SystemMessage(std::uint32_t code) {
    if (auto text = ComMessage(code); !text.empty()) {
        return text;
    }
    if ((code & 0xFFFF0000U) == 0x80070000U) {
        return Platform::ErrnoText(Platform::ErrnoOfWindowsError(code & 0xFFFF));
    }
    return {};
}

} // namespace

std::wstring HResultText(HRESULT hr) {
    const std::uint32_t facility = FacilityOf(hr);
    std::wstring facilityName;
    for (const auto& entry : c_facilities) {
        if (entry.value == facility) {
            facilityName = Text::FormatPrintf(L" (%s)", std::wstring(entry.name));
            break;
        }
    }
    return Text::FormatPrintf(L"HResult: 0x%X, Facility: %d%s, Code: %d", static_cast<std::uint32_t>(hr),
                              static_cast<int>(facility), facilityName, static_cast<int>(CodeOf(hr)));
}

std::wstring SystemErrorText(HRESULT hr) {
    const auto code = static_cast<std::uint32_t>(hr);
    const std::uint32_t low = code & 0xFFFF;
    std::wstring text;
    if (FacilityOf(hr) == 7 || (code >= 1 && code <= 80)) {
        text = SystemMessage(0x80030000U | low);
        if (text.empty()) {
            text = SystemMessage(0x80070000U | low);
        }
    }
    if (text.empty()) {
        text = SystemMessage(code);
    }
    // The .NET runtime's message table has no counterpart on Linux.
    if (text.empty() && code == 0xC0000005U) {
        text = std::wstring(c_accessViolation);
    }
    if (text.empty()) {
        text = Text::FormatPrintf(L"Unable to retrieve any information about error code 0x%X", code);
    }
    return text;
}

} // namespace Tavrin
