/*
 * Exercises the recovery of a change interrupted mid-write. RollbackJournal::Begin saves the bytes
 * a change will overwrite in a journal and marks the file with the journal's path in the
 * user.quillet.journal extended attribute. RollBackInterruptedAppend, called under an exclusive
 * FileLock, puts those bytes and the old size back, then drops the mark and, where it may, the
 * journal. The tests check where journals go, which journals are believed, and that damaged or
 * foreign ones are never applied. They also check the helpers FitsFile, TrustedJournal and
 * JournalNameBeside.
 */
#include "platform/interruptedappend.h"

#include "diagnostics/tavrinexception.h"
#include "platform/rollbackjournal.h"
#include "support/runas.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Tavrin;
using namespace Tavrin::Platform;
using Tavrin::TestSupport::c_owner;
using Tavrin::TestSupport::RunAs;

namespace {

namespace fs = std::filesystem;

std::span<const std::byte> BytesOf(const std::string& text) {
    return std::as_bytes(std::span(text.data(), text.size()));
}

// Opens an existing file read-write under an exclusive lock and turns a failure into
// std::system_error, so the tests need no error checks.
FileLock LockForWriting(const std::wstring& path) {
    std::error_code error;
    auto lock = FileLock::Open(path, FileAccess::ReadWrite, FileDisposition::OpenExisting,
                               LockKind::Exclusive, error);
    if (!lock) {
        throw std::system_error(error);
    }
    return std::move(*lock);
}

// Takes a fresh lock for each attempt; true only when a journal was applied.
bool RollBack(const std::wstring& path) {
    FileLock lock = LockForWriting(path);
    return RollBackInterruptedAppend(lock);
}

// The mark on the file at path: the journal's path, empty when there is none.
std::string MarkOf(const fs::path& path) {
    std::string mark(4096, '\0');
    const ssize_t length = ::getxattr(path.c_str(), "user.quillet.journal", mark.data(), mark.size());
    // getxattr returns -1 when the file has no mark and 0 for an empty value; both give the empty
    // string.
    return length > 0 ? mark.substr(0, static_cast<std::size_t>(length)) : std::string();
}

std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The state a writer killed during a change of "0123456789" leaves, which overwrites "34567" and grows the
// file: its journal, and the file as the change left it.
void InterruptChange(const fs::path& file) {
    TestSupport::WriteTextFile(file, "0123456789");
    const std::wstring path = FromSystemPath(file);
    const FileLock lock = LockForWriting(path);
    const std::string overwritten = "34567";
    // The saved region: the five bytes "34567" at offset 3, which "ABCDE" will replace.
    const JournalRegion regions[] = {{3, BytesOf(overwritten)}};
    // Old size 10, and new size 19, the length of "012ABCDE89 and more" written below.
    auto journal = RollbackJournal::Begin(lock, 10, 19, regions);
    if (!journal) {
        throw std::runtime_error("no journal");
    }
    TestSupport::WriteTextFile(file, "012ABCDE89 and more");
}

TEST(InterruptedAppend, PutsTheFileBackAndEndsTheJournal) {
    const TestSupport::TempFolder folder;
    InterruptChange(folder / "data");
    // The mark holds the journal's full path; here the journal lies beside the file, in the
    // canonical form of the folder.
    const fs::path journal = MarkOf(folder / "data");
    ASSERT_EQ(journal.parent_path(), fs::canonical(folder.Path()));
    ASSERT_TRUE(fs::exists(journal));
    {
        FileLock lock = LockForWriting(folder.Wide("data"));
        // Applying puts back the saved bytes and cuts the file from 19 to its old 10 bytes, as the
        // size seen through the same lock shows.
        EXPECT_TRUE(RollBackInterruptedAppend(lock));
        EXPECT_EQ(lock.Status().size, 10U);
    }
    EXPECT_EQ(TestSupport::ReadTextFile(folder / "data"), "0123456789");
    EXPECT_EQ(MarkOf(folder / "data"), "");
    // The mark and the journal are both gone, so a second attempt finds nothing to do.
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"data"});
    EXPECT_FALSE(RollBack(folder.Wide("data")));
}

// The head is 72 bytes and a region's head 16, so the saved "34567" starts at byte 88. What the mark leads
// to was made by a writer of the file, so it goes with the mark.
TEST(InterruptedAppend, AJournalThatIsNotWholeIsNeverApplied) {
    // Cutting to 40 bytes leaves less than the 72-byte head. Byte 90 is the third saved byte, the
    // "5", and byte 48 lies in the field holding the old size.
    const struct {
        const char* what;
        std::function<std::string(std::string)> damage;
    } cases[] = {
        {"cut before its checksum", [](std::string bytes) { return bytes.substr(0, bytes.size() - 1); }},
        {"cut inside its head", [](std::string bytes) { return bytes.substr(0, 40); }},
        {"empty", [](const std::string&) { return std::string(); }},
        {"a saved byte changed", [](std::string bytes) { return bytes.replace(90, 1, "X"); }},
        {"the old size changed", [](std::string bytes) { return bytes.replace(48, 1, "\x0B"); }},
    };
    for (const auto& test : cases) {
        const TestSupport::TempFolder folder;
        InterruptChange(folder / "data");
        const fs::path journal = MarkOf(folder / "data");
        // The damaged bytes replace the journal in place, so the mark still leads to it.
        const std::string damaged = test.damage(TestSupport::ReadTextFile(journal));
        TestSupport::WriteTextFile(journal, damaged);
        // A journal that is not whole is refused. Its mark and the journal itself are still
        // removed, leaving the file as the change made it.
        EXPECT_FALSE(RollBack(folder.Wide("data"))) << test.what;
        EXPECT_EQ(TestSupport::ReadTextFile(folder / "data"), "012ABCDE89 and more") << test.what;
        EXPECT_EQ(MarkOf(folder / "data"), "") << test.what;
        EXPECT_FALSE(fs::exists(journal)) << test.what;
    }
}

TEST(InterruptedAppend, ANewFileAtTheNameIsNotRolledBackToTheJournalOfTheOldOne) {
    const TestSupport::TempFolder folder;
    InterruptChange(folder / "data");
    // Removing the only name frees the old inode, and its mark goes with it.
    fs::remove(folder / "data");
    // ext4 hands the freed inode to the next new file.
    TestSupport::WriteTextFile(folder / "data", "another file");
    // The new file carries no mark of its own, so the old file's journal is not applied to it,
    // whatever inode number it gets.
    EXPECT_FALSE(RollBack(folder.Wide("data")));
    EXPECT_EQ(TestSupport::ReadTextFile(folder / "data"), "another file");
}

TEST(InterruptedAppend, EveryNameOfTheFileLeadsToItsJournal) {
    const TestSupport::TempFolder folder;
    fs::create_directory(folder / "a");
    fs::create_directory(folder / "b");
    InterruptChange(folder / "a" / "data");
    // A second name for the same inode in another folder; the mark sits on the inode, not on a
    // name.
    fs::create_hard_link(folder / "a" / "data", folder / "b" / "other");
    EXPECT_TRUE(RollBack(folder.Wide("b/other")));
    EXPECT_EQ(TestSupport::ReadTextFile(folder / "a" / "data"), "0123456789");
    // Once rolled back through either name, the file has nothing left to roll back through the
    // other.
    EXPECT_FALSE(RollBack(folder.Wide("a/data")));
}

TEST(InterruptedAppend, WhatOthersPutBesideTheFileIsNeitherAppliedNorRemoved) {
    const TestSupport::TempFolder folder;
    TestSupport::WriteTextFile(folder / "data", "0123456789");
    std::error_code error;
    // Opened only to learn the file's identity, so the planted journal matches this very file.
    const FileDescriptor file =
        OpenFile(folder.Wide("data"), FileAccess::Read, FileDisposition::OpenExisting, error);
    const std::string zeros(10, '\0');
    // If applied, this journal would overwrite all ten bytes with zeros.
    const JournalRegion emptied[] = {{0, BytesOf(zeros)}};
    const std::string planted = EncodeJournal(IdentityOf(file, error), 10, 10, emptied);
    TestSupport::WriteTextFile(folder / "data-journal", planted);
    // A FIFO under a journal-like name; opening one for reading blocks until a writer appears.
    ASSERT_EQ(::mkfifo((folder / "data.spc-journal").c_str(), 0600), 0);
    // The file carries no mark, so neither the planted journal nor the FIFO is applied or removed.
    EXPECT_FALSE(RollBack(folder.Wide("data")));
    EXPECT_EQ(TestSupport::ReadTextFile(folder / "data"), "0123456789");
    EXPECT_EQ(TestSupport::ReadTextFile(folder / "data-journal"), planted);
    EXPECT_TRUE(fs::is_fifo(folder / "data.spc-journal"));
}

TEST(InterruptedAppend, ANameAsLongAsNamesMayBeGetsAJournal) {
    const TestSupport::TempFolder folder;
    // At 255 bytes, appending "-journal" would exceed the longest name the file system takes, so
    // the journal's name must be shortened.
    const std::string name(255, 'n');
    InterruptChange(folder / name);
    EXPECT_TRUE(RollBack(folder.Wide(name)));
    EXPECT_EQ(TestSupport::ReadTextFile(folder / name), "0123456789");
}

TEST(InterruptedAppend, AFolderThatTakesNoNewFileHasTheJournalInTheLastingTemporaryFolder) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make files of other users";
    }
    const TestSupport::TempFolder folder;
    ::chmod(folder.Path().c_str(), 0755);
    TestSupport::WriteTextFile(folder / "data", "0123456789");
    ASSERT_EQ(::chown((folder / "data").c_str(), c_owner, c_owner), 0);
    EXPECT_TRUE(RunAs(c_owner, [&] { InterruptChange(folder / "data"); }));
    // The journal went to /var/tmp instead, and the mark leads there.
    EXPECT_EQ(fs::path(MarkOf(folder / "data")).parent_path(), "/var/tmp");
    EXPECT_TRUE(RunAs(c_owner, [&] {
        if (!RollBack(folder.Wide("data"))) {
            throw std::runtime_error("not rolled back");
        }
    }));
    EXPECT_EQ(TestSupport::ReadTextFile(folder / "data"), "0123456789");
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"data"});
}

TEST(InterruptedAppend, TheOwnerRollsBackAnotherUsersChangeInAStickyFolder) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make files of other users";
    }
    const TestSupport::TempFolder folder;
    ::chmod(folder.Path().c_str(), 01777);
    TestSupport::WriteTextFile(folder / "data", "0123456789");
    ASSERT_EQ(::chown((folder / "data").c_str(), c_owner, c_owner), 0);
    // Writable by all, so the other user may change it, and by TrustedJournal below that user's
    // journal is believed.
    ASSERT_EQ(::chmod((folder / "data").c_str(), 0666), 0);
    EXPECT_TRUE(RunAs(TestSupport::c_otherUser, [&] { InterruptChange(folder / "data"); }));
    const fs::path journal = MarkOf(folder / "data");
    EXPECT_TRUE(RunAs(c_owner, [&] {
        // The first attempt must apply the journal and the second must find nothing; any other
        // result fails the run.
        if (!RollBack(folder.Wide("data")) || RollBack(folder.Wide("data"))) {
            throw std::runtime_error("not rolled back once");
        }
    }));
    EXPECT_EQ(TestSupport::ReadTextFile(folder / "data"), "0123456789");
    EXPECT_EQ(MarkOf(folder / "data"), "");
    // Not the owner's to remove; without the mark it undoes nothing.
    EXPECT_TRUE(fs::exists(journal));
}

TEST(InterruptedAppend, AFileWithoutANameGetsNoJournal) {
    // A memfd file lives in no folder, so there is no place beside it for a journal.
    const FileDescriptor memory(::memfd_create("journal_test", MFD_CLOEXEC));
    ASSERT_TRUE(memory.IsOpen());
    ASSERT_EQ(::ftruncate(memory.Get(), 10), 0);
    const FileLock lock = LockForWriting(L"/proc/self/fd/" + std::to_wstring(memory.Get()));
    const std::string overwritten = "0";
    const JournalRegion regions[] = {{0, BytesOf(overwritten)}};
    // Begin declines instead of journaling elsewhere, and reading finds no interrupted change.
    EXPECT_FALSE(RollbackJournal::Begin(lock, 10, 10, regions).has_value());
    EXPECT_FALSE(ReadInterruptedAppend(lock).has_value());
}

TEST(RollbackJournal, FitsOnlyTheFileItWasWrittenForInAStateAChangeCanLeave) {
    // Only the second and third fields vary below. The cases call a change to the second "another
    // inode" and a change to the third "the inode born again".
    const JournalIdentity file{8, 1234, 1700000000, 5};
    const auto journal = [&](std::uint64_t oldSize, std::uint64_t newSize,
                             std::vector<std::pair<std::uint64_t, std::string>> regions) {
        return JournalContent{file, oldSize, newSize, std::move(regions)};
    };
    const struct {
        const char* what;
        JournalContent content;
        JournalIdentity identity;
        std::uint64_t size;
        bool fits;
    } cases[] = {
        {"an append half done", journal(100, 160, {{0, "h"}}), file, 130, true},
        {"an append not begun", journal(100, 160, {{0, "h"}}), file, 100, true},
        {"an append done", journal(100, 160, {{0, "h"}}), file, 160, true},
        {"longer than the change makes it", journal(100, 160, {{0, "h"}}), file, 161, false},
        {"shorter than it was", journal(100, 160, {{0, "h"}}), file, 99, false},
        {"another inode", journal(100, 160, {}), {8, 1235, 1700000000, 5}, 130, false},
        {"the inode born again", journal(100, 160, {}), {8, 1234, 1700000001, 5}, 130, false},
        {"a rewrite that shrank it, the rest saved", journal(10, 4, {{0, "0123456789"}}), file, 4, true},
        {"a rewrite that shrank it, a hole left", journal(10, 4, {{0, "0123"}, {6, "6789"}}), file, 4, false},
        {"a hole where the saved regions chain", journal(10, 4, {{6, "6789"}, {4, "45"}}), file, 4, true},
    };
    // A growing change from 100 to 160 fits any size from 100 to 160, so 99 and 161 fail. A
    // rewrite shrinking 10 to 4 fits only when the saved regions cover bytes 4 to 10, in any
    // order. Regions at 4 to 6 and 6 to 10 chain, while 0 to 4 and 6 to 10 leave bytes 4 and 5
    // unsaved.
    for (const auto& test : cases) {
        EXPECT_EQ(FitsFile(test.content, test.identity, test.size), test.fits) << test.what;
    }
}

TEST(RollbackJournal, TrustedOnlyFromAUserWhoMayWriteTheFileAndWritableByNobodyElse) {
    const auto status = [](uid_t user, gid_t group, mode_t mode, nlink_t links = 1) {
        struct stat made {};
        made.st_uid = user;
        made.st_gid = group;
        made.st_mode = S_IFREG | mode;
        made.st_nlink = links;
        return made;
    };
    // Users 61001 and 61002 have no entry in the user database, so they are in no group but their own.
    const struct stat file = status(61001, 61001, 0644);
    const struct stat groupFile = status(61001, 61002, 0664);
    const struct {
        const char* what;
        struct stat journal;
        struct stat file;
        bool trusted;
    } cases[] = {
        {"the owner's", status(61001, 61001, 0600), file, true},
        {"the owner's, readable by all", status(61001, 61001, 0644), file, true},
        {"root's", status(0, 0, 0600), file, true},
        {"another user's", status(61002, 61002, 0600), file, false},
        {"another user's, the file writable by all", status(61002, 61002, 0600), status(61001, 61001, 0666),
         true},
        {"the group's writer", status(61002, 61002, 0600), groupFile, false},
        {"writable by its group", status(61001, 61001, 0620), file, false},
        {"writable by all", status(61001, 61001, 0602), file, false},
        {"with a second name", status(61001, 61001, 0600, 2), file, false},
        {"the owner's, the file read-only", status(61001, 61001, 0600), status(61001, 61001, 0444), false},
    };
    // In these cases a journal is believed from root, from an owner who may write the file, or
    // from anyone when all may write the file. It is refused when writable by its group or by
    // others, when it has a second link, or when the owner's file is read-only.
    for (const auto& test : cases) {
        EXPECT_EQ(TrustedJournal(test.journal, test.file), test.trusted) << test.what;
    }
    struct stat fifo = status(61001, 61001, 0600);
    fifo.st_mode = S_IFIFO | 0600;
    // A FIFO is refused even with the owner's mode 0600.
    EXPECT_FALSE(TrustedJournal(fifo, file));
}

TEST(RollbackJournal, TheNameBesideAlwaysFitsAndDiffersForEveryName) {
    EXPECT_EQ(JournalNameBeside("data.spc"), "data.spc-journal");
    // 247 + 8 = 255 bytes, so the suffix still fits unchanged.
    EXPECT_EQ(JournalNameBeside(std::string(247, 'a')), std::string(247, 'a') + "-journal");
    const std::string first = JournalNameBeside(std::string(254, 'a') + "1");
    const std::string second = JournalNameBeside(std::string(254, 'a') + "2");
    // A 255-byte name is shortened to 255 bytes in all. It keeps the "-journal" ending and stays
    // distinct from a name that differs only in its last byte.
    EXPECT_EQ(first.size(), 255U);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.substr(first.size() - 8), "-journal");
    // Never a part of a character: "é" is two bytes.
    std::string accented;
    for (int i = 0; i < 127; ++i) {
        accented += "\xC3\xA9";
    }
    const std::string cut = JournalNameBeside(accented);
    EXPECT_LE(cut.size(), 255U);
    // 127 two-byte characters make 254 bytes; an even length before the "~" means no character was
    // cut in half.
    EXPECT_EQ(cut.substr(0, cut.find('~')).size() % 2, 0U);
}

} // namespace
