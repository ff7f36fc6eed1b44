/*
 * Checks that HugePageRoom advises memory for huge pages only for large loads. It also checks that
 * buffers allocated while a room stands land in mappings whose smaps flags include hg.
 */
#include "platform/hugepageroom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Tavrin::Platform;

namespace {

// The flags of the mapping that holds address, as /proc/self/smaps lists them ("rd wr mr ... hg").
std::string FlagsOfMappingAt(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t from = 0;
        std::uintptr_t to = 0;
        char dash = 0;
        std::istringstream range(line);
        // Only a mapping's header line parses as hex number, dash, hex number. Each such line
        // decides whether the lines after it belong to the mapping that holds the address.
        if (range >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= at && at < to;
        } else if (inside && line.starts_with("VmFlags:")) {
            // The leading space is kept and a trailing one added, so callers can search for a flag
            // as " hg " even when it is the last one.
            return line.substr(8) + " ";
        }
    }
    return {};
}

} // namespace

TEST(HugePageRoom, SmallLoadsGetNoRoom) {
    const HugePageRoom room(c_hugePageRoomLeast - 1);
    EXPECT_EQ(room.AdvisedBytes(), 0U);
}

// The values that a load allocates after making the room lie in memory advised for huge pages.
TEST(HugePageRoom, TheValuesOfALargeLoadLieInAdvisedMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator serves allocations apart from the heap";
#endif
    if (!HugePagesOnRequest()) {
        GTEST_SKIP() << "the kernel gives huge pages always or never, not on request";
    }
    constexpr std::size_t c_values = 6000;
    std::vector<std::vector<double>> values;
    // Reserved before the room exists, so only the inner buffers are allocated while it stands.
    values.reserve(c_values);
    {
        // 6000 × 1024 × 8 bytes is 49,152,000, about 47 MiB, which is above the 40 MiB the room
        // must advise.
        const HugePageRoom room(c_values * 1024 * sizeof(double));
        EXPECT_GE(room.AdvisedBytes(), 40U * 1024 * 1024);
        for (std::size_t i = 0; i < c_values; ++i) {
            values.emplace_back(1024, static_cast<double>(i));
        }
    }
    for (const std::size_t i : {c_values / 4, c_values / 2, 3 * c_values / 4}) {
        EXPECT_NE(FlagsOfMappingAt(values[i].data()).find(" hg "), std::string::npos) << i;
        EXPECT_EQ(values[i][1023], static_cast<double>(i));
    }
}
