/*
 * Checks that GetComputerName equals the host name from gethostname, read as UTF-8 and cut to its
 * first fifteen characters.
 */
#include "platform/computername.h"

#include "platform/unicode.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <unistd.h>

namespace Tavrin::Platform {
namespace {

TEST(ComputerName, IsTheHostNameCutToFifteenCharacters) {
    std::array<char, HOST_NAME_MAX + 1> host{};
    // Passing one byte less than the zeroed array keeps the last byte zero, so the name is
    // terminated even if truncated.
    ASSERT_EQ(gethostname(host.data(), host.size() - 1), 0);
    const std::wstring hostName = FromUtf8(host.data());

    const std::wstring name = GetComputerName();
    EXPECT_EQ(name, hostName.substr(0, 15));
}

} // namespace
} // namespace Tavrin::Platform
