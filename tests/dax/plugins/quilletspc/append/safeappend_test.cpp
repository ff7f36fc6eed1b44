/*
 * Tests SafeAppend, which adds spectra to an existing SPC file either in place (safe false) or, in
 * safe mode, so that the name ends up on a new file with the same bytes an in-place append would
 * give. Each test saves a first spectrum with SaveFirst inside a TempFolder, appends through
 * SafeAppendTo, then checks the bytes, the sub-file count at offset 24, the permissions, the inode
 * and the folder listing. The listing checks show that no other file is left beside the target,
 * whether the append succeeds or is refused.
 */
#include "append/safeappend.h"

#include "appendtestsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

using namespace Common;
using namespace Testing;

// Builds Parameters from the format and the safe flag and passes its address, so the parameters
// live only for the duration of the SafeAppend call.
void SafeAppendTo(const std::wstring& fileName, const std::vector<Spectrum>& spectra, SpectrumFormat format,
                  bool safe) {
    const auto parameters = Parameters(format, safe);
    SafeAppend(fileName, spectra, &parameters);
}

std::filesystem::perms PermissionsOf(const std::filesystem::path& path) {
    return std::filesystem::status(path).permissions();
}

TEST(SafeAppend, BothModesGiveTheSameFile) {
    const std::vector<Spectrum> spectra{SpectrumAfter(1), SpectrumAfter(2, 3, 7.0), SpectrumAfter(3, 5)};
    const TempFolder folder;
    for (const SpectrumFormat format : {SpectrumFormatEvenX, SpectrumFormatOwnX, SpectrumFormatCommonX}) {
        const std::wstring inPlace = folder.File("in-place.spc");
        const std::wstring copied = folder.File("copied.spc");
        SaveFirst(inPlace, format);
        SaveFirst(copied, format);
        // OwnX takes all three spectra and the other formats take the first two, so the expected
        // count at offset 24 is 3 + 1 = 4 for OwnX and 2 + 1 = 3 otherwise.
        const std::vector<Spectrum> list(spectra.begin(),
                                         spectra.end() - (format == SpectrumFormatOwnX ? 0 : 1));
        SafeAppendTo(inPlace, list, format, false);
        SafeAppendTo(copied, list, format, true);
        // Offset 24 holds the sub-file count: the first spectrum from SaveFirst plus each appended
        // one.
        EXPECT_EQ(ValueAt<std::uint32_t>(ReadBytes(copied), 24), list.size() + 1);
        EXPECT_EQ(ReadBytes(copied), ReadBytes(inPlace)) << "format " << format;
        // The same two names after every format show that safe mode leaves no working copy behind.
        EXPECT_EQ(folder.Names(), (std::vector<std::string>{"copied.spc", "in-place.spc"}));
    }
}

TEST(SafeAppend, AnEmptyListPutsAnEqualCopyInPlace) {
    const TempFolder folder;
    const std::wstring name = folder.File("a.spc");
    const std::string before = SaveFirst(name, SpectrumFormatEvenX);
    // Mode 0640 differs from a usual default, so the later check shows the replacement takes over
    // the old file's permissions.
    std::filesystem::permissions(folder.Path() / "a.spc", std::filesystem::perms(0640));
    struct stat old {};
    ::stat((folder.Path() / "a.spc").c_str(), &old);

    SafeAppendTo(name, {}, SpectrumFormatEvenX, true);
    struct stat now {};
    ::stat((folder.Path() / "a.spc").c_str(), &now);
    // Even an empty list makes safe mode write a new file: the inode changes while the bytes and
    // mode 0640 stay equal.
    EXPECT_NE(now.st_ino, old.st_ino);
    EXPECT_EQ(ReadBytes(name), before);
    EXPECT_EQ(PermissionsOf(folder.Path() / "a.spc"), std::filesystem::perms(0640));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.spc"});
}

// The middle spectrum fails the 'mainHeader.fnpts == count' check, so the append stops partway
// through the list.
TEST(SafeAppend, ARefusedSpectrumInTheMiddleKeepsTheFileOnlyInSafeMode) {
    const std::vector<Spectrum> spectra{SpectrumAfter(1), SpectrumAfter(2, 4), SpectrumAfter(3)};
    const TempFolder folder;
    const std::wstring name = folder.File("a.spc");

    const std::string before = SaveFirst(name, SpectrumFormatEvenX);
    EXPECT_NE(MessageOf([&] {
                  SafeAppendTo(name, spectra, SpectrumFormatEvenX, true);
              }).find(L"'mainHeader.fnpts == count'"),
              std::wstring::npos);
    // Safe mode leaves the original bytes untouched after the refusal.
    EXPECT_EQ(ReadBytes(name), before);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.spc"});

    EXPECT_NE(MessageOf([&] {
                  SafeAppendTo(name, spectra, SpectrumFormatEvenX, false);
              }).find(L"'mainHeader.fnpts == count'"),
              std::wstring::npos);
    // In place, the first spectrum of the list was already written before the refusal, so the
    // count is 1 + 1 = 2.
    EXPECT_EQ(ValueAt<std::uint32_t>(ReadBytes(name), 24), 2U);
}

// Both modes fail the same existence check, but the message names the function that raised it:
// SafeAppend in safe mode, Append in place.
TEST(SafeAppend, AMissingFileIsRefusedInBothModes) {
    const TempFolder folder;
    const std::wstring name = folder.File("missing.spc");
    const struct {
        bool safe;
        std::wstring function;
    } cases[] = {{true, L"Tavrin::Kyt::QuilletSpc::SafeAppend()"},
                 {false, L"Tavrin::Kyt::QuilletSpc::Append()"}};
    for (const auto& c : cases) {
        const std::wstring message =
            MessageOf([&] { SafeAppendTo(name, {SpectrumAfter(1)}, SpectrumFormatEvenX, c.safe); });
        EXPECT_NE(message.find(L"'PathFileExists(name.c_str())'"), std::wstring::npos) << message;
        EXPECT_NE(message.find(c.function), std::wstring::npos) << message;
    }
    // Neither mode creates the missing file.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{});
}

TEST(SafeAppend, AReadOnlyFileIsRefusedBeforeACopyIsMade) {
    const TempFolder folder;
    const std::wstring name = folder.File("a.spc");
    const std::string before = SaveFirst(name, SpectrumFormatEvenX);
    // Mode 0444 makes the file read-only, so the open for output fails with error 42004 and access
    // denied.
    std::filesystem::permissions(folder.Path() / "a.spc", std::filesystem::perms(0444));
    EXPECT_EQ(MessageOf([&] { SafeAppendTo(name, {SpectrumAfter(1)}, SpectrumFormatEvenX, true); }),
              L"DaxErrorCode 42004: QuilletSPC - Cannot open " + name +
                  L" for output.\nCause: Permission denied (0x80070005)");
    EXPECT_EQ(ReadBytes(name), before);
    // Only a.spc is listed, so the refusal comes before any copy is written.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.spc"});
}

TEST(SafeAppend, AFullPathOfTheLimitOrLongerIsRefused) {
    const TempFolder folder;
    std::filesystem::path deep = folder.Path();
    // Adds 40-character directories until the path is at least 260 characters, the limit the
    // failing check names as MAX_PATH.
    while (deep.native().size() < 260) {
        deep /= std::string(40, 'd');
    }
    std::filesystem::create_directories(deep);
    const std::wstring name = (deep / "a.spc").wstring();
    // SaveFirst still writes at that depth; only SafeAppend refuses the full path.
    const std::string before = SaveFirst(name, SpectrumFormatEvenX);
    EXPECT_NE(MessageOf([&] {
                  SafeAppendTo(name, {SpectrumAfter(1)}, SpectrumFormatEvenX, true);
              }).find(L"'result && result < MAX_PATH && filePart'"),
              std::wstring::npos);
    EXPECT_EQ(ReadBytes(deep / "a.spc"), before);
}

TEST(SafeAppend, DotAndDotDotPartsDoNotCountTowardsTheLimit) {
    const TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "sub");
    std::string detour;
    // Each "sub/./../" goes into sub and back, so the name as given is over 300 characters but
    // resolves to folder/a.spc.
    while (detour.size() < 300) {
        detour += "sub/./../";
    }
    const std::wstring name = folder.File(detour + "a.spc");
    SaveFirst(folder.File("a.spc"), SpectrumFormatEvenX);
    SafeAppendTo(name, {SpectrumAfter(1)}, SpectrumFormatEvenX, false);
    SafeAppendTo(name, {SpectrumAfter(2)}, SpectrumFormatEvenX, true);
    // fnsub, the number of sub-files, at offset 24 of the main header.
    EXPECT_EQ(ValueAt<std::uint32_t>(ReadBytes(folder.Path() / "a.spc"), 24), 3U);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.spc", "sub"}));
}

TEST(SafeAppend, ThroughASymbolicLinkTheFileItNamesGrows) {
    const TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "real");
    SaveFirst(folder.File("real/a.spc"), SpectrumFormatEvenX);
    std::filesystem::create_symlink("real/a.spc", folder.Path() / "link.spc");
    SafeAppendTo(folder.File("link.spc"), {SpectrumAfter(1)}, SpectrumFormatEvenX, true);
    // Safe mode writes through the link: the link stays a link and the target it names gains the
    // spectrum.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / "link.spc"));
    EXPECT_EQ(ValueAt<std::uint32_t>(ReadBytes(folder.Path() / "real" / "a.spc"), 24), 2U);
}

TEST(SafeAppend, AFileWithTwoNamesGrowsUnderBoth) {
    const TempFolder folder;
    SaveFirst(folder.File("a.spc"), SpectrumFormatEvenX);
    std::filesystem::create_hard_link(folder.Path() / "a.spc", folder.Path() / "b.spc");
    SafeAppendTo(folder.File("a.spc"), {SpectrumAfter(1)}, SpectrumFormatEvenX, true);
    // Reading through the second name b.spc shows count 2, so the append reaches the data both
    // names share, and no third name appears.
    EXPECT_EQ(ValueAt<std::uint32_t>(ReadBytes(folder.Path() / "b.spc"), 24), 2U);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.spc", "b.spc"}));
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
