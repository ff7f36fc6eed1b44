#include "spcfilereader.h"

#include "diagnostics/tavrinexception.h"
#include "platform/filelock.h"
#include "spctestsupport.h"
#include "support/raised.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

using Testing::TempFolder;
using Testing::WriteBytes;

// Bytes that tell their offset: no two nearby windows hold the same run.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return bytes;
}

std::string Text(std::span<const std::byte> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(SpcFileReader, ReadsAnyRangeOfALargeFileAsItStands) {
    const TempFolder folder;
    constexpr std::size_t c_size = 3 * 1024 * 1024 + 12345;
    const std::string content = Pattern(c_size);
    WriteBytes(folder / "large.spc", content);
    const SpcFileReader file(folder.File("large.spc"));
    ASSERT_EQ(file.Size(), c_size);
    // Within the start, across its end, within a read-ahead, across its end, backwards, one larger than a
    // read-ahead, and the last bytes.
    const struct {
        std::uint64_t offset;
        std::uint64_t count;
    } reads[] = {
        {0, 512},
        {32 * 1024 - 10, 20},
        {40000, 4096},
        {40000 + 1024 * 1024 - 100, 200},
        {50000, 16},
        {2 * 1024 * 1024, 1},
        {100, 2 * 1024 * 1024},
        {c_size - 7, 7},
        {1024 * 1024, 4096},
    };
    for (const auto& r : reads) {
        EXPECT_EQ(Text(file.ReadBytes(r.offset, r.count, L"a part")), content.substr(r.offset, r.count))
            << r.offset << " " << r.count;
    }
    // Backwards in steps, as a directory may place sub-files.
    for (std::uint64_t offset = 2 * 1024 * 1024; offset > 340000; offset -= 300000) {
        EXPECT_EQ(Text(file.ReadBytes(offset, 4096, L"a part")), content.substr(offset, 4096)) << offset;
    }
    // A window started again where the reads go back to.
    file.ForgetWindow();
    EXPECT_EQ(Text(file.ReadBytes(40000, 4096, L"a part")), content.substr(40000, 4096));
    EXPECT_EQ(Text(file.ReadBytes(44096, 8192, L"a part")), content.substr(44096, 8192));
    EXPECT_EQ(Text(file.ReadBytesUpToEnd(c_size - 3, 100)), content.substr(c_size - 3));
    EXPECT_NE(
        TestSupport::MessageOf([&] { file.ReadBytes(c_size - 3, 4, L"the end"); }).find(L"is cut short"),
        std::wstring::npos);
}

TEST(SpcFileReader, AFileCutAfterOpeningEndsWhereTheReadsFindItsEnd) {
    const TempFolder folder;
    constexpr std::size_t c_size = 2 * 1024 * 1024;
    const std::string content = Pattern(c_size);
    WriteBytes(folder / "cut.spc", content);
    const SpcFileReader file(folder.File("cut.spc"));
    // A program that ignores the lock cuts the file.
    std::filesystem::resize_file(folder / "cut.spc", 100000);
    EXPECT_EQ(Text(file.ReadBytes(50000, 1000, L"a part")), content.substr(50000, 1000));
    EXPECT_NE(TestSupport::MessageOf([&] { file.ReadBytes(99000, 4096, L"a part"); }).find(L"is cut short"),
              std::wstring::npos);
    EXPECT_EQ(file.ReadBytesUpToEnd(1500000, 10).size(), 0U);
}

// A writer hands the reader its exclusive lock and reads its tail in one piece; the records in front of the
// tail are still read from the file, and the tail stays as it was read.
TEST(SpcFileReader, AWritersReaderReadsTheTailWholeUnderItsLock) {
    const TempFolder folder;
    for (const std::size_t size : {std::size_t{20000}, std::size_t{3 * 1024 * 1024 + 77}}) {
        const std::string content = Pattern(size);
        WriteBytes(folder / "tail.spc", content);
        std::error_code error;
        auto lock = Platform::FileLock::Open(folder.File("tail.spc"), Platform::FileAccess::ReadWrite,
                                             Platform::FileDisposition::OpenExisting,
                                             Platform::LockKind::Exclusive, error);
        ASSERT_TRUE(lock.has_value()) << error.message();
        const SpcFileReader file(std::move(*lock));
        // The reader keeps the writer's lock: another open of the file sees it.
        const auto other = Platform::OpenFile(folder.File("tail.spc"), Platform::FileAccess::Read,
                                              Platform::FileDisposition::OpenExisting, error);
        EXPECT_TRUE(Platform::IsLockedByOther(other, Platform::LockKind::Shared));
        const std::uint64_t from = size - 15000;
        const auto tail = file.ReadToEnd(from, L"the tail");
        EXPECT_EQ(Text(tail), content.substr(from)) << size;
        EXPECT_EQ(Text(file.ReadBytes(from - 4096, 4096, L"a part")), content.substr(from - 4096, 4096));
        EXPECT_EQ(Text(file.ReadBytes(size - 10, 10, L"a part")), content.substr(size - 10));
        EXPECT_EQ(Text(tail), content.substr(from)) << size;
        EXPECT_EQ(Text(file.ReadToEnd(size, L"the tail")), "");
    }
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
