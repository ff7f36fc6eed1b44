/*
 * Counts COM initialisations per thread and remembers the model chosen by the first one.
 */
#include "platform/cominit.h"

namespace Tavrin::Platform {

namespace {

// COINIT_MULTITHREADED is zero, so it passes this mask implicitly.
constexpr std::uint32_t c_knownFlags =
    COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY;

struct ThreadState {
    unsigned count = 0;
    bool apartment = false;
};

thread_local ThreadState t_state;

} // namespace

HRESULT CoInitializeEx(std::uint32_t flags) {
    if ((flags & ~c_knownFlags) != 0) {
        return E_INVALIDARG;
    }
    // Only the apartment bit chooses the model; without it the call asks for the multithreaded
    // one.
    const bool apartment = (flags & COINIT_APARTMENTTHREADED) != 0;
    if (t_state.count == 0) {
        t_state = ThreadState{1, apartment};
        return S_OK;
    }
    // A refused change of model leaves the count unchanged, so it needs no CoUninitialize.
    if (t_state.apartment != apartment) {
        return RPC_E_CHANGED_MODE;
    }
    ++t_state.count;
    return S_FALSE;
}

HRESULT CoInitialize() {
    return CoInitializeEx(COINIT_APARTMENTTHREADED);
}

void CoUninitialize() {
    // Once the count is back to zero, the next CoInitializeEx may choose either model.
    if (t_state.count > 0) {
        --t_state.count;
    }
}

} // namespace Tavrin::Platform
