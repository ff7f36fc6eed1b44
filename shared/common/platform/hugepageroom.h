// Room for a large load in transparent huge pages. A load of tens of megabytes of values spends most of its
// time in the kernel's page faults, which hand out its memory one 4 KiB page at a time; in 2 MiB pages the
// same memory takes a five-hundredth of the faults. Where the kernel gives huge pages on request only (its
// "madvise" mode, the usual default), a HugePageRoom made before the load asks for them: it makes room in
// the allocator's heap for the bytes that the load will allocate, and advises the kernel to back that room
// with huge pages. The room is the allocator's free memory: the load's own allocations take it, and whatever
// takes it instead loses nothing, as only advice is given and no byte of it is written.
#pragma once

#include <cstddef>

namespace Tavrin::Platform {

// Loads of fewer bytes gain less than making the room costs.
inline constexpr std::size_t c_hugePageRoomLeast = 8 * 1024 * 1024;

class HugePageRoom {
public:
    // Room for about bytes of allocations to come; none for fewer than c_hugePageRoomLeast bytes, where the
    // kernel gives no huge pages on request, or where the allocator does not give the room.
    explicit HugePageRoom(std::size_t bytes) noexcept;
    HugePageRoom(const HugePageRoom&) = delete;
    HugePageRoom& operator=(const HugePageRoom&) = delete;
    // The room's unused part goes back to the allocator's top, to be given back to the system as usual.
    ~HugePageRoom();

    // The bytes advised for huge pages; 0 where no room was made.
    std::size_t AdvisedBytes() const noexcept { return m_advised; }

private:
    void* m_fence = nullptr;
    std::size_t m_advised = 0;
};

// Whether the kernel gives transparent huge pages on request only, to memory advised for them.
bool HugePagesOnRequest() noexcept;

} // namespace Tavrin::Platform
