// Loads of large files spend most of their time in the kernel's page faults: it hands out the memory of the
// values one 4 KiB page at a time. glibc's allocator asks for transparent huge pages when told so at
// start-up (GLIBC_TUNABLES=glibc.malloc.hugetlb=1), so before such a load spctool starts itself again,
// once, with that setting added; the command line and everything else stay as they were.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Spctool {

// Inputs of fewer bytes load faster than a second start-up of spctool takes.
inline constexpr std::uintmax_t c_hugePageLoadBytes = 8 * 1024 * 1024;

// Restarts spctool as above when the files hold at least c_hugePageLoadBytes together and the setting is
// not chosen yet. Returns when it does not restart, also when the restart fails.
void RestartWithHugePagesForLoad(const std::vector<std::string>& files);

} // namespace Spctool
