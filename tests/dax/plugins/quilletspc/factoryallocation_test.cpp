// The factories under failing allocations. This binary replaces the global operator new so that any
// one allocation can be made to fail.
#include "plugin.h"
#include "quilletbase.h"
#include "savespectrumparametersspc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>

namespace {

// The number of allocations left before the one that fails; negative: none fails.
thread_local long t_allocationsBeforeFailure = -1;

} // namespace

void* operator new(std::size_t size) {
    if (t_allocationsBeforeFailure == 0) {
        t_allocationsBeforeFailure = -1;
        throw std::bad_alloc();
    }
    if (t_allocationsBeforeFailure > 0) {
        --t_allocationsBeforeFailure;
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t /*size*/) noexcept {
    std::free(memory);
}

namespace Tavrin::Kyt::QuilletSpc {
namespace {

// Fails each allocation of a factory call in turn, the first one and every later one; each call gives
// null or a whole object and never throws. Returns how many of the calls gave null.
template <typename Interface> int NullsWhileAllocationsFail(PlugInFactory factory) {
    int nulls = 0;
    for (long failing = 0;; ++failing) {
        t_allocationsBeforeFailure = failing;
        void* object = nullptr;
        EXPECT_NO_THROW(object = factory()) << "allocation " << failing;
        const bool failed = t_allocationsBeforeFailure == -1;
        t_allocationsBeforeFailure = -1;
        std::unique_ptr<Interface> owned(static_cast<Interface*>(object));
        if (!failed) {
            EXPECT_NE(owned, nullptr);
            return nulls;
        }
        EXPECT_EQ(owned, nullptr) << "allocation " << failing;
        nulls += owned == nullptr ? 1 : 0;
    }
}

TEST(FactoryAllocation, AnyFailedAllocationGivesNull) {
    EXPECT_GT(NullsWhileAllocationsFail<Common::QuilletBase>(&CreateQuilletSpc), 1);
    EXPECT_GT(NullsWhileAllocationsFail<Common::SaveSpectrumParametersBase>(&CreateSaveSpectrumParametersSpc),
              1);
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
