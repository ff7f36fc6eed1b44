/*
 * Counts the usable size of each block that the replaced operator new takes from malloc, and
 * subtracts it again on delete, keeping in two atomics the bytes held now and the highest value
 * since ResetPeak. Using malloc_usable_size on both sides lets delete remove exactly what new
 * added without storing any sizes.
 */
#include "allocationcounter.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

std::atomic<std::size_t> g_current{0};
std::atomic<std::size_t> g_peak{0};

void Count(void* block) noexcept {
    const std::size_t now = g_current.fetch_add(malloc_usable_size(block)) + malloc_usable_size(block);
    std::size_t peak = g_peak.load();
    // On failure compare_exchange_weak reloads peak, so the loop ends once another thread has
    // recorded as much or more, or this store succeeds.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

void Uncount(void* block) noexcept {
    if (block != nullptr) {
        g_current.fetch_sub(malloc_usable_size(block));
    }
}

} // namespace

namespace AllocationCounter {

std::size_t Current() noexcept {
    return g_current.load();
}

std::size_t Peak() noexcept {
    return g_peak.load();
}

void ResetPeak() noexcept {
    // Afterwards Peak() minus the Current() read just before gives the most bytes held beyond that
    // point.
    g_peak.store(g_current.load());
}

} // namespace AllocationCounter

// The replaceable forms that the others (arrays, no-throw, sized) fall back on.
void* operator new(std::size_t size) {
    // A request of 0 becomes 1, so malloc gives a distinct block instead of possibly null, which
    // would throw bad_alloc.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    Count(block);
    return block;
}

void operator delete(void* block) noexcept {
    Uncount(block);
    std::free(block);
}

void operator delete(void* block, std::size_t /*size*/) noexcept {
    Uncount(block);
    std::free(block);
}
