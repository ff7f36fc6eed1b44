/*
 * Initializes COM for a thread for the lifetime of an InitCOM and undoes it in the destructor, but
 * only when this object did the initializing. The constructor can step aside when the thread is
 * already initialized. After a threading mode conflict it can retry, if the registry setting
 * allows it.
 */
#include "system/com.h"

#include "diagnostics/tavrinexception.h"
#include "system/registryaccess.h"

namespace Tavrin::COM {

InitCOM::InitCOM(std::uint32_t threadingModel, bool onlyIfNotYet) {
    // A probe answering S_FALSE or a failure means the thread was already initialized. The extra
    // count from S_FALSE is released, and m_initialized stays false.
    if (onlyIfNotYet) {
        const HRESULT probe = Platform::CoInitialize();
        if (probe == S_OK) {
            Platform::CoUninitialize();
        } else {
            if (probe == S_FALSE) {
                Platform::CoUninitialize();
            }
            return;
        }
    }
    const std::uint32_t flags = threadingModel | Platform::COINIT_DISABLE_OLE1DDE;
    HRESULT hr = Platform::CoInitializeEx(flags);
    // Releases one initialization of the thread and tries again with the requested model.
    if (hr == RPC_E_CHANGED_MODE && IgnoreCoInitializeExError()) {
        Platform::CoUninitialize();
        hr = Platform::CoInitializeEx(flags);
    }
    if (Failed(hr)) {
        CTavrinException(hr, L"").SetLocation(TAVRIN_LOCATION()).Throw();
    }
    m_initialized = true;
}

InitCOM::~InitCOM() {
    if (m_initialized) {
        Platform::CoUninitialize();
    }
}

bool IsInitialized() {
    const HRESULT hr = Platform::CoInitialize();
    if (hr == S_OK) {
        Platform::CoUninitialize();
        return false;
    }
    if (hr == S_FALSE) {
        Platform::CoUninitialize();
    }
    return true;
}

bool IgnoreCoInitializeExError() {
    // The setting is read once per process, so a later registry change takes effect only in a new
    // process.
    static const bool ignore =
        Registry::ReadSettingUInt(L"COM\\TavrinTask", L"IgnoreCoInitializeExError").value_or(0) != 0;
    return ignore;
}

} // namespace Tavrin::COM
