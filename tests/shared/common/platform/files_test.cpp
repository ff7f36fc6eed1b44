/*
 * Tests the file primitives in platform/files.h: GetFileAttributes, OpenFile with its access and
 * disposition, GetFileStatus on an open handle, and positional reads and writes with their error
 * codes, plus ReplaceFileContent on a plain file and under a missing folder. Errors come back as
 * std::error_code, either through an out parameter or as a return value, and are compared with
 * std::errc. ReplaceFileContent reports failure by throwing CTavrinException.
 */
#include "platform/files.h"

#include "diagnostics/tavrinexception.h"
#include "platform/filereplace.h"
#include "support/tempfolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <sys/stat.h>

using namespace Tavrin;
using namespace Tavrin::Platform;

TEST(FilesTest, ReadOnlyAttributeRefusesWritingToEveryone) {
    const TestSupport::TempFolder folder;
    TestSupport::WriteTextFile(folder / "locked", "x");
    TestSupport::MakeReadOnly(folder / "locked");
    const auto attributes = GetFileAttributes(folder.Wide("locked"));
    ASSERT_TRUE(attributes.has_value());
    EXPECT_TRUE(attributes->readOnly);
    EXPECT_EQ(attributes->size, 1U);

    std::error_code error;
    EXPECT_FALSE(
        OpenFile(folder.Wide("locked"), FileAccess::Write, FileDisposition::OpenExisting, error).IsOpen());
    // The write open fails with permission_denied, which leaves error set for the following read
    // open.
    EXPECT_EQ(error, std::errc::permission_denied);
    EXPECT_TRUE(
        OpenFile(folder.Wide("locked"), FileAccess::Read, FileDisposition::OpenExisting, error).IsOpen());
    // Error was set by the refused write, so this shows a successful OpenFile clears it.
    EXPECT_FALSE(error);
}

TEST(FilesTest, WidePathsAreUtf8WhateverTheLocale) {
    const TestSupport::TempFolder folder;
    // The wide name holds non-ASCII characters; the bytes expected on disk below are their UTF-8
    // encoding, whatever the process locale.
    const std::wstring path = folder.Wide() + L"/Spektrum \u00e4\u4e2d.txt";
    std::error_code error;
    EXPECT_TRUE(OpenFile(path, FileAccess::Write, FileDisposition::OpenAlways, error).IsOpen());
    EXPECT_TRUE(std::filesystem::exists(folder / "Spektrum \xc3\xa4\xe4\xb8\xad.txt"));
    // A missing path gives an empty optional rather than an error.
    EXPECT_EQ(GetFileAttributes(folder.Wide("nothing")), std::nullopt);
}

TEST(FilesTest, StatusOfAnOpenFileTellsSizeKindAndRemoval) {
    const TestSupport::TempFolder folder;
    TestSupport::WriteTextFile(folder / "data", "four");
    std::error_code error;
    const auto file = OpenFile(folder.Wide("data"), FileAccess::Read, FileDisposition::OpenExisting, error);
    const FileStatus status = GetFileStatus(file, error);
    ASSERT_FALSE(error);
    EXPECT_EQ(status.size, 4U);
    EXPECT_TRUE(status.regular);
    EXPECT_FALSE(status.readOnly);
    EXPECT_FALSE(status.unlinked);

    std::filesystem::remove(folder / "data");
    // The handle stays usable after its name is removed, and its status then reports unlinked.
    EXPECT_TRUE(GetFileStatus(file, error).unlinked);
    // A folder opens for reading without error, but its status is not regular.
    const auto directory = OpenFile(folder.Wide(), FileAccess::Read, FileDisposition::OpenExisting, error);
    EXPECT_FALSE(GetFileStatus(directory, error).regular);
    EXPECT_FALSE(error);
}

TEST(FilesTest, ReadFullyAtStopsAtTheEndAndWriteFullyAtReportsTheSystemsError) {
    const TestSupport::TempFolder folder;
    TestSupport::WriteTextFile(folder / "data", "0123456789");
    std::error_code error;
    const auto file =
        OpenFile(folder.Wide("data"), FileAccess::ReadWrite, FileDisposition::OpenExisting, error);
    ASSERT_FALSE(error);

    std::array<std::byte, 8> buffer{};
    // Reading 8 bytes at offset 6 of a 10-byte file gives a short count of 4 ("6789") and no
    // error.
    const ReadResult read = ReadFullyAt(file, 6, buffer);
    EXPECT_FALSE(read.error);
    ASSERT_EQ(read.count, 4U);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), 4), "6789");
    // Starting past the end reads nothing, again without error.
    EXPECT_EQ(ReadFullyAt(file, 20, buffer).count, 0U);

    const std::string more = "abc";
    EXPECT_FALSE(WriteFullyAt(file, 12, std::as_bytes(std::span(more))));
    // Writing 3 bytes at offset 12 of a 10-byte file fills bytes 10 and 11 with zeros, giving 15
    // bytes in all.
    EXPECT_EQ(TestSupport::ReadTextFile(folder / "data"), std::string("0123456789\0\0abc", 15));

    const auto readOnly =
        OpenFile(folder.Wide("data"), FileAccess::Read, FileDisposition::OpenExisting, error);
    EXPECT_EQ(WriteFullyAt(readOnly, 0, std::as_bytes(std::span(more))), std::errc::bad_file_descriptor);
    // Writes to /dev/full always fail with no space left, which shows the system's error is passed
    // through.
    const auto full = OpenFile(L"/dev/full", FileAccess::Write, FileDisposition::OpenExisting, error);
    ASSERT_FALSE(error);
    EXPECT_EQ(WriteFullyAt(full, 0, std::as_bytes(std::span(more))), std::errc::no_space_on_device);
    const auto writeOnly =
        OpenFile(folder.Wide("data"), FileAccess::Write, FileDisposition::OpenExisting, error);
    // A write-only handle cannot be read, and the error comes back in the result's error field.
    EXPECT_EQ(ReadFullyAt(writeOnly, 0, buffer).error, std::errc::bad_file_descriptor);
}

TEST(FileReplaceTest, ReplacesWholeAndKeepsPermissions) {
    const TestSupport::TempFolder folder;
    TestSupport::WriteTextFile(folder / "data", "a much longer old content");
    ::chmod((folder / "data").c_str(), 0640);
    // The new content is shorter than the old, so an exact match shows the whole file was
    // replaced, not just its start overwritten.
    ReplaceFileContent(folder.Wide("data"), "new");
    EXPECT_EQ(TestSupport::ReadTextFile(folder / "data"), "new");
    struct stat status {};
    ASSERT_EQ(::stat((folder / "data").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640U);
    // Mode 0640 is kept, and one entry in the folder means no helper file was left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST(FileReplaceTest, FailureNamesThePathAndLeavesNothingBehind) {
    const TestSupport::TempFolder folder;
    try {
        // The parent folder does not exist, so the replacement cannot start.
        ReplaceFileContent(folder.Wide("missing/data"), "new");
        FAIL() << "no exception";
    } catch (const CTavrinException& error) {
        EXPECT_EQ(error.GetHResult(), MakeHResult(0x80070002));
        EXPECT_THAT(error.GetFullMessage(), ::testing::HasSubstr(L"(" + folder.Wide("missing/data") + L")"));
    }
    // An empty folder shows a failed replacement leaves no helper file or folder behind.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}
