// COM initialisation for the module's threads.
#pragma once

#include "platform/cominit.h"

#include <cstdint>

#include "platform/windowsmacros_push.h"

namespace Tavrin::COM {

// Initialises COM on the thread for its lifetime. With onlyIfNotYet, a thread on which COM is already
// set up (in any model) is left alone. Otherwise COM is initialised with the model flags (OLE1DDE
// disabled); when the thread is set up in the other model and the setting "IgnoreCoInitializeExError"
// is on, the thread's present initialisation is ended and the call is tried once more. A failure left
// raises CTavrinException with its code.
class InitCOM {
public:
    explicit InitCOM(std::uint32_t threadingModel = Platform::COINIT_APARTMENTTHREADED,
                     bool onlyIfNotYet = false);
    InitCOM(const InitCOM&) = delete;
    InitCOM& operator=(const InitCOM&) = delete;
    ~InitCOM();

    bool InitializedCOM() const noexcept { return m_initialized; }

private:
    bool m_initialized = false;
};

// Whether COM is set up on the calling thread, in either model.
bool IsInitialized();

// The setting "IgnoreCoInitializeExError" of the section "COM\TavrinTask", read once per process; off
// when missing.
bool IgnoreCoInitializeExError();

} // namespace Tavrin::COM

#include "platform/windowsmacros_pop.h"
