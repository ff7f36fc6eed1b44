// The bytes that operator new holds in this process, and their high-water mark: the memory that a piece of
// work takes, measured without sampling.
#pragma once

#include <cstddef>

namespace AllocationCounter {

std::size_t Current() noexcept;
std::size_t Peak() noexcept;
// Starts a new high-water mark at what is held now.
void ResetPeak() noexcept;

} // namespace AllocationCounter
