#include "platform/hugepageroom.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <span>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace Tavrin::Platform {

namespace {

constexpr std::uintptr_t c_hugePage = 2 * 1024 * 1024;
constexpr std::uintptr_t c_page = 4096;
// glibc's allocator serves a request from its heap when it is below the mmap threshold, and raises that
// threshold to the size of a freed mapped block, up to 32 MiB with its marks: one freed block of nearly that
// size lets the room be made of heap blocks just below it.
constexpr std::size_t c_thresholdBlock = 32 * 1024 * 1024 - 2 * c_page;
constexpr std::size_t c_block = c_thresholdBlock - 2 * c_page;
// 4 GiB, the most an SPC file addresses, twice over as doubles.
constexpr std::size_t c_mostBlocks = 256;

// Keeps the compiler from taking an allocation that is freed unused out of the program.
void* Kept(void* block) noexcept {
    asm volatile("" : : "r"(block) : "memory");
    return block;
}

std::uintptr_t AlignUp(std::uintptr_t address) noexcept {
    return (address + c_hugePage - 1) & ~(c_hugePage - 1);
}

std::uintptr_t AlignDown(std::uintptr_t address) noexcept {
    return address & ~(c_hugePage - 1);
}

// Advises the whole huge pages within [begin, end), a page clear of the allocator's marks at either end.
std::size_t Advise(std::uintptr_t begin, std::uintptr_t end) noexcept {
    const std::uintptr_t from = AlignUp(begin + c_page);
    const std::uintptr_t to = AlignDown(end - c_page);
    if (to <= from || ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) != 0) {
        return 0;
    }
    return to - from;
}

} // namespace

bool HugePagesOnRequest() noexcept {
    static const bool onRequest = [] {
        // "always [madvise] never": the chosen mode in brackets.
        std::array<char, 128> modes{};
        const int file = ::open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
        const ssize_t length = file < 0 ? -1 : ::read(file, modes.data(), modes.size() - 1);
        if (file >= 0) {
            ::close(file);
        }
        return length > 0 &&
               std::string_view(modes.data(), static_cast<std::size_t>(length)).find("[madvise]") !=
                   std::string_view::npos;
    }();
    return onRequest;
}

HugePageRoom::HugePageRoom(std::size_t bytes) noexcept {
    if (bytes < c_hugePageRoomLeast || !HugePagesOnRequest()) {
        return;
    }
    std::free(Kept(std::malloc(c_thresholdBlock)));
    std::array<std::uintptr_t, c_mostBlocks> blocks{};
    const std::size_t count = std::min(c_mostBlocks, bytes / c_block + 1);
    std::size_t made = 0;
    for (; made < count; ++made) {
        void* block = Kept(std::malloc(c_block));
        if (block == nullptr) {
            break;
        }
        blocks[made] = reinterpret_cast<std::uintptr_t>(block);
    }
    // Taken behind the blocks, it keeps them from the heap's top once they are free, which the allocator
    // would give back to the system; as large as a block, so that it too comes from the top.
    m_fence = Kept(std::malloc(c_block));
    const auto taken = std::span(blocks).first(made);
    std::sort(taken.begin(), taken.end());
    for (const std::uintptr_t block : taken) {
        std::free(reinterpret_cast<void*>(block));
    }
    // Blocks that lie side by side are one room once free: advised whole, not block by block.
    std::size_t start = 0;
    for (std::size_t i = 1; i <= made; ++i) {
        if (i == made || taken[i] - taken[i - 1] > c_block + c_page) {
            m_advised += Advise(taken[start], taken[i - 1] + c_block);
            start = i;
        }
    }
}

HugePageRoom::~HugePageRoom() {
    std::free(m_fence);
}

} // namespace Tavrin::Platform
