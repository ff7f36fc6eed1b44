// SaveSpectrum and SaveResults through the loaded module, as a host calls them, with the files read back
// through the module's own loader and at the byte offsets of the SPC format.
#include "loadedplugin.h"
#include "spctestsupport.h"
#include "support/raised.h"

#include "inputvariables.h"
#include "measurementchannelresults.h"
#include "stringformatter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

using namespace Common;
using namespace Testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using TestSupport::MessageOf;

namespace fs = std::filesystem;

// Points per spectrum unless a test asks for others.
constexpr std::size_t c_points = 5;

// A spectrum with every descriptor whose Y values start at first, so that each role is told apart.
Spectrum RoleSpectrum(double first, std::size_t n = c_points) {
    // Descriptors and X come from MakeSpectrum(n). Only Y is replaced, so first = 100 and n = 5
    // give 100, 101, 102, 103, 104.
    const Spectrum model = MakeSpectrum(n);
    std::vector<double> y(n);
    for (std::size_t i = 0; i < n; ++i) {
        y[i] = first + static_cast<double>(i);
    }
    return Spectrum(YUnitCounts, y, model.Context(), model.SpectrometerDescription(),
                    model.SpectrometerProperties(), model.AcquisitionParameters(), 36.5)
        .WithX(XUnitNanometers, model.X());
}

// The sub-file count is the int32 at offset 24 of the main header.
std::int32_t SubfileCount(const fs::path& path) {
    return ValueAt<std::int32_t>(ReadBytes(path), 24);
}

// The first Y value of sub-file i of a file with one common X array: main header (512 bytes), X, then
// per sub-file a 32-byte header and its Y.
float FirstY(const std::string& bytes, std::size_t i, std::size_t n = c_points) {
    // For i = 1 and n = 5: 512 + 20 + 1·(32 + 20) + 32 = 616.
    return ValueAt<float>(bytes, 512 + 4 * n + i * (32 + 4 * n) + 32);
}

// Keeps only the file name, so regexes and expected names do not depend on the temporary folder.
std::string Name(const std::wstring& path) {
    return fs::path(path).filename().string();
}

class HostSave : public ::testing::Test {
protected:
    // folder is declared before io and parameters, so it is built first and folder.Wide() is valid
    // here. SetParameters shares the object, so each test can change parameters afterwards and io
    // sees the change.
    HostSave() : io(LoadedPlugin::Get().MakeFileIo()), parameters(LoadedPlugin::Get().MakeParameters()) {
        parameters->Folder->SetFormat(folder.Wide());
        parameters->Name->SetFormat(L"S");
        io->SetParameters(parameters);
    }

    // No host variables and no parameters are passed, so the object's own parameters apply.
    std::wstring Save(const Spectrum& spectrum = RoleSpectrum(100)) {
        return io->SaveSpectrum(spectrum, nullptr, nullptr, L"");
    }

    TempFolder folder;
    std::unique_ptr<QuilletBase> io;
    std::shared_ptr<SaveSpectrumParametersSpc> parameters;
};

TEST_F(HostSave, FileNameModesNameTheFileAndItLoadsBack) {
    const struct {
        FileNameMode mode;
        const char* name;
    } cases[] = {
        {FileNameModeName, "S\\.spc"},
        {FileNameModeIncrement, "S_000000\\.spc"},
        {FileNameModeTimestamp, "[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}_S\\.spc"},
        {FileNameModeTimestampMilliseconds,
         "[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}-[0-9]{3}_S\\.spc"},
        // The spectrum's own time, 2024-03-05 14:07:30.250, not the time of saving.
        {FileNameModeSpectrumTimestamp, "2024-03-05_14-07-30_S\\.spc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case, so each mode's file stands alone and the running index starts
        // at 000000.
        const TempFolder own;
        parameters->Folder->SetFormat(own.Wide());
        parameters->FileNameMode = c.mode;
        const Spectrum spectrum = RoleSpectrum(100);
        const std::wstring path = Save(spectrum);
        EXPECT_EQ(fs::path(path).parent_path(), own.Path());
        EXPECT_TRUE(std::regex_match(Name(path), std::regex(c.name))) << Name(path);
        // The file read back through the module's own loader must stream the same as the spectrum
        // that was saved.
        EXPECT_EQ(StreamOf(io->Load(path)), StreamOf(spectrum));
    }
}

TEST_F(HostSave, FormatsTakeTheHostsVariablesAndFolderModesAddSubFolders) {
    // The folder format takes the host variable lab and the name format takes sample and run, so
    // the path is lab1/…/flour_7.spc.
    parameters->Folder->SetFormat(folder.Wide() + L"/%s");
    parameters->Folder->InputVariables = {L"lab"};
    parameters->Name->SetFormat(L"%s_%d");
    parameters->Name->InputVariables = {L"sample", L"run"};
    const InputVariableMap variables{
        {L"lab", std::wstring(L"lab1")}, {L"sample", std::wstring(L"flour")}, {L"run", std::int32_t{7}}};
    const struct {
        FolderMode mode;
        const char* folders;
    } cases[] = {
        {FolderModeFixed, ""},
        {FolderModeHourMinute, "/[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}/[0-9]{2}"},
        {FolderModeDay, "/[0-9]{4}-[0-9]{2}-[0-9]{2}"},
        {FolderModeWeek, "/[0-9]{4}_[0-9]{2}"},
        {FolderModeYear, "/[0-9]{4}"},
    };
    // Every mode except Fixed adds date subfolders, so each case writes to a new path. Fixed runs
    // first, in lab1 itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folders);
        parameters->FolderMode = c.mode;
        const std::wstring path = io->SaveSpectrum(RoleSpectrum(1), &variables, nullptr, L"");
        EXPECT_TRUE(std::regex_match(fs::path(path).string(), std::regex((folder.Path() / "lab1").string() +
                                                                         c.folders + "/flour_7\\.spc")))
            << fs::path(path).string();
        EXPECT_TRUE(fs::exists(path));
    }
}

TEST_F(HostSave, RunningIndexCountsUpAndKeepsTheNextIndexBesideTheFiles) {
    parameters->FileNameMode = FileNameModeIncrement;
    EXPECT_EQ(Name(Save()), "S_000000.spc");
    EXPECT_EQ(Name(Save()), "S_000001.spc");
    // The index file is named after the base name with _Index.xml added and stores the next index
    // to use.
    EXPECT_THAT(TestSupport::ReadTextFile(folder / "S.spc_Index.xml"), HasSubstr("<NextIndex>2</NextIndex>"));
}

TEST_F(HostSave, RunningIndexPassesOverFilesOfEarlierSaves) {
    parameters->FileNameMode = FileNameModeIncrement;
    const struct {
        const char* what;
        std::vector<std::string> earlier;
        const char* index; // the index file's NextIndex, or none
        const char* saved;
        const char* next;
    } cases[] = {
        {"index file removed", {"S_000000.spc", "S_000001.spc"}, nullptr, "S_000002.spc", "3"},
        {"index update lost", {"S_000000.spc", "S_000001.spc"}, "1", "S_000002.spc", "3"},
        {"a gap is used", {"S_000001.spc"}, nullptr, "S_000000.spc", "1"},
        {"a file of another name", {"T_000000.spc"}, nullptr, "S_000000.spc", "1"},
    };
    // Index file removed: files 0 and 1 exist, so 2 is saved and 3 is next. Index update lost: the
    // index says 1, but file 1 exists, so 2 is saved. A gap at 0 is filled and 1 becomes next. A
    // file of another base name is not counted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFolder own;
        parameters->Folder->SetFormat(own.Wide());
        for (const std::string& name : c.earlier) {
            TestSupport::WriteTextFile(own / name, "earlier " + name);
        }
        if (c.index != nullptr) {
            TestSupport::WriteTextFile(own / "S.spc_Index.xml",
                                       std::string("<?xml version=\"1.0\"?>\n<NextIndex>") + c.index +
                                           "</NextIndex>\n");
        }
        EXPECT_EQ(Name(Save()), c.saved);
        // Files already present are never overwritten.
        for (const std::string& name : c.earlier) {
            EXPECT_EQ(ReadBytes(own / name), "earlier " + name);
        }
        EXPECT_THAT(TestSupport::ReadTextFile(own / "S.spc_Index.xml"),
                    HasSubstr(std::string("<NextIndex>") + c.next + "</NextIndex>"));
    }
}

TEST_F(HostSave, AppendGrowsOneFileAndStartsItWhenMissing) {
    parameters->Append = true;
    // With and without safe append, four saves go to S.spc. Their first Y values are 100 to 103 in
    // save order, and the folder holds nothing but S.spc.
    for (const bool safe : {false, true}) {
        parameters->SafeAppendMode = safe;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(Save(RoleSpectrum(100.0 + (safe ? 2 : 0) + i)), folder.Wide("S.spc"));
        }
    }
    const std::string bytes = ReadBytes(folder / "S.spc");
    EXPECT_EQ(ValueAt<std::int32_t>(bytes, 24), 4);
    EXPECT_EQ(FirstY(bytes, 0), 100.0F);
    EXPECT_EQ(FirstY(bytes, 3), 103.0F);
    EXPECT_THAT(folder.Names(), ElementsAre("S.spc"));
}

TEST_F(HostSave, SizeLimitIsClampedAndMovesToTheNextRunningIndex) {
    const struct {
        std::int64_t limit;
        std::uintmax_t size;
        bool readOnly;
        const char* written;
    } cases[] = {
        {5000, 99'999, false, "S.spc"},           {5000, 100'000, false, "S_000000.spc"},
        {50'000'000, 19'999'999, false, "S.spc"}, {50'000'000, 20'000'000, false, "S_000000.spc"},
        {-1, 9'999'999, false, "S.spc"},          {-1, 10'000'000, false, "S_000000.spc"},
        {-1, 10, true, "S_000000.spc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + " " + std::to_string(c.size));
        const TempFolder own;
        parameters->Folder->SetFormat(own.Wide());
        // The limit as applied: 5000 acts as 100,000, 50,000,000 acts as 20,000,000 and −1 acts as
        // 10,000,000. A file at or over the applied limit, or one that is read-only, moves the
        // save to S_000000.spc.
        parameters->MaximumFileSize = c.limit;
        // What stands at the path is no SPC file: the size rule alone decides whether it is replaced.
        TestSupport::WriteTextFile(own / "S.spc", "");
        fs::resize_file(own / "S.spc", c.size);
        if (c.readOnly) {
            TestSupport::MakeReadOnly(own / "S.spc");
        }
        EXPECT_EQ(Name(Save()), c.written);
    }
}

TEST_F(HostSave, AppendingPastTheLimitFillsTheRecentIndexBeforeTakingANewOne) {
    parameters->Append = true;
    parameters->MaximumFileSize = 5000;
    TestSupport::WriteTextFile(folder / "S.spc", std::string(100'000, 'x'));
    // S.spc is over the limit, so the first save starts S_000000.spc. The second save appends to
    // it, since that file is still under the limit. S.spc stays untouched.
    EXPECT_EQ(Name(Save()), "S_000000.spc");
    EXPECT_EQ(Name(Save()), "S_000000.spc");
    EXPECT_EQ(SubfileCount(folder / "S_000000.spc"), 2);
    EXPECT_EQ(ReadBytes(folder / "S.spc"), std::string(100'000, 'x'));
}

// A channel whose roles have Y values starting at 100 (sample), 200 (reference), 300 (dark) and 400 (dark for
// the reference).
std::unique_ptr<MeasurementChannelResults> Channel(bool withDarkForReference,
                                                   std::size_t referencePoints = c_points) {
    // The dark for the reference is optional; without it a channel has three roles.
    return std::make_unique<MeasurementChannelResults>(
        RoleSpectrum(100), RoleSpectrum(200, referencePoints), RoleSpectrum(300),
        withDarkForReference ? std::make_shared<const Spectrum>(RoleSpectrum(400)) : nullptr, false, false,
        L"channel A");
}

TEST_F(HostSave, ResultsRunningIndexPassesOverANameThatAnyRoleHolds) {
    parameters->FileNameMode = FileNameModeIncrement;
    TestSupport::WriteTextFile(folder / "Reference_S_000000.spc", "earlier");
    const auto results = Channel(false);
    // Reference_S_000000.spc is taken, so every role moves to index 1 together. The path returned
    // is the sample's.
    EXPECT_EQ(io->SaveResults(*results, false, nullptr, nullptr, XUnitNanometers, YUnitCounts, false, false),
              folder.Wide("Sample_S_000001.spc"));
    EXPECT_EQ(ReadBytes(folder / "Reference_S_000000.spc"), "earlier");
    EXPECT_EQ(StreamOf(io->Load(folder.Wide("Reference_S_000001.spc"))), StreamOf(RoleSpectrum(200)));
}

TEST_F(HostSave, ResultsOneFilePerRoleShareTheName) {
    for (const bool darkForReference : {false, true}) {
        SCOPED_TRACE(darkForReference);
        const TempFolder own;
        parameters->Folder->SetFormat(own.Wide());
        const auto results = Channel(darkForReference);
        const std::wstring path =
            io->SaveResults(*results, false, nullptr, nullptr, XUnitNanometers, YUnitCounts, false, false);
        EXPECT_EQ(path, own.Wide("Sample_S.spc"));
        // One file per role, named with the role as a prefix to the shared base name.
        std::vector<std::string> expected{"Dark_S.spc", "Reference_S.spc", "Sample_S.spc"};
        if (darkForReference) {
            expected.insert(expected.begin(), "DarkForReference_S.spc");
        }
        EXPECT_EQ(own.Names(), expected);
        EXPECT_EQ(StreamOf(io->Load(own.Wide("Sample_S.spc"))), StreamOf(RoleSpectrum(100)));
        EXPECT_EQ(StreamOf(io->Load(own.Wide("Reference_S.spc"))), StreamOf(RoleSpectrum(200)));
        EXPECT_EQ(StreamOf(io->Load(own.Wide("Dark_S.spc"))), StreamOf(RoleSpectrum(300)));
    }
}

TEST_F(HostSave, ResultsInOneFileAreSubFilesInRoleOrder) {
    for (const bool append : {false, true}) {
        for (const bool darkForReference : {false, true}) {
            SCOPED_TRACE(std::to_string(append) + std::to_string(darkForReference));
            const TempFolder own;
            parameters->Folder->SetFormat(own.Wide());
            parameters->Append = append;
            const auto results = Channel(darkForReference);
            const std::wstring path =
                io->SaveResults(*results, true, nullptr, nullptr, XUnitNanometers, YUnitCounts, false, false);
            EXPECT_EQ(path, own.Wide("S.spc"));
            const std::string bytes = ReadBytes(own / "S.spc");
            const std::vector<float> firsts{100.0F, 200.0F, 300.0F, 400.0F};
            // Sub-files follow the order sample, reference, dark, then dark for the reference,
            // told apart by their first Y. With append on and no file yet, the file is started.
            // The channel's name is written into the file.
            ASSERT_EQ(ValueAt<std::int32_t>(bytes, 24), darkForReference ? 4 : 3);
            for (std::size_t i = 0; i < (darkForReference ? 4U : 3U); ++i) {
                EXPECT_EQ(FirstY(bytes, i), firsts[i]);
            }
            EXPECT_THAT(bytes, HasSubstr("channel A"));
        }
    }
    // Appending a channel to an existing file adds its roles behind the ones there.
    parameters->Folder->SetFormat(folder.Wide());
    parameters->Append = true;
    const auto results = Channel(false);
    io->SaveResults(*results, true, nullptr, nullptr, XUnitNanometers, YUnitCounts, false, false);
    io->SaveResults(*results, true, nullptr, nullptr, XUnitNanometers, YUnitCounts, false, false);
    const std::string bytes = ReadBytes(folder / "S.spc");
    // The second channel's roles follow the first's, so sub-file 3 is its sample (100) and
    // sub-file 5 its dark (300).
    ASSERT_EQ(ValueAt<std::int32_t>(bytes, 24), 6);
    EXPECT_EQ(FirstY(bytes, 3), 100.0F);
    EXPECT_EQ(FirstY(bytes, 5), 300.0F);
}

TEST_F(HostSave, ResultsSizeRuleLooksAtTheFilesWrittenAndMovesAllRolesTogether) {
    parameters->Append = true;
    parameters->MaximumFileSize = 5000;
    TestSupport::WriteTextFile(folder / "Dark_S.spc", std::string(100'000, 'x'));
    // A full file of the bare name in the current folder is none of the files written.
    const TempFolder current;
    TestSupport::WriteTextFile(current / "S.spc", std::string(100'000, 'x'));
    const fs::path before = fs::current_path();
    // The working directory holds a full S.spc. The rule must not look at it, because it is not
    // among the role files written.
    fs::current_path(current.Path());
    const auto results = Channel(false);
    const std::wstring path =
        io->SaveResults(*results, false, nullptr, nullptr, XUnitNanometers, YUnitCounts, false, false);
    fs::current_path(before);
    // Dark_S.spc alone is over the limit, yet every role moves to _000000, and an index file is
    // started for the base name.
    EXPECT_EQ(path, folder.Wide("Sample_S_000000.spc"));
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"Dark_S.spc", "Dark_S_000000.spc", "Reference_S_000000.spc",
                                        "S.spc_Index.xml", "Sample_S_000000.spc"}));
    EXPECT_EQ(ReadBytes(folder / "Dark_S.spc"), std::string(100'000, 'x'));
}

TEST_F(HostSave, FailureKeepsTheFilesOfEarlierRoles) {
    parameters->Append = true;
    // A dark file of other points refuses the append of the channel's dark.
    parameters->Name->SetFormat(L"Dark_S");
    // The dark file now holds 7 points, so appending the channel's 5-point dark must fail.
    Save(RoleSpectrum(900, c_points + 2));
    const std::string dark = ReadBytes(folder / "Dark_S.spc");
    parameters->Name->SetFormat(L"S");
    const auto results = Channel(false);
    EXPECT_THAT(MessageOf([&] {
                    io->SaveResults(*results, false, nullptr, nullptr, XUnitNanometers, YUnitCounts, false,
                                    false);
                }),
                Not(IsEmpty()));
    // Sample and reference are written before the dark fails, and they stay. The old dark file is
    // unchanged.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Dark_S.spc", "Reference_S.spc", "Sample_S.spc"}));
    EXPECT_EQ(ReadBytes(folder / "Dark_S.spc"), dark);

    // Roles that one file cannot hold together are refused before the file is made.
    parameters->Append = false;
    parameters->Name->SetFormat(L"One");
    // The reference has 6 points, so the roles cannot share one common X; this is refused before
    // One.spc exists.
    const auto mismatched = Channel(false, c_points + 1);
    EXPECT_THAT(MessageOf([&] {
                    io->SaveResults(*mismatched, true, nullptr, nullptr, XUnitNanometers, YUnitCounts, false,
                                    false);
                }),
                Not(IsEmpty()));
    EXPECT_FALSE(fs::exists(folder / "One.spc"));
}

TEST_F(HostSave, AChannelWithoutDarkIsSavedWithoutTheDarkRole) {
    // An empty dark spectrum drops the dark role: two sub-files in one file, or two role files.
    const Spectrum none;
    for (const bool oneFile : {false, true}) {
        SCOPED_TRACE(oneFile);
        const TempFolder own;
        parameters->Folder->SetFormat(own.Wide());
        const MeasurementChannelResults results(RoleSpectrum(100), RoleSpectrum(200), none, nullptr, false,
                                                false, L"channel A");
        const std::wstring path =
            io->SaveResults(results, oneFile, nullptr, nullptr, XUnitNanometers, YUnitCounts, false, false);
        if (oneFile) {
            EXPECT_EQ(own.Names(), std::vector<std::string>{"S.spc"});
            EXPECT_EQ(SubfileCount(own / "S.spc"), 2);
        } else {
            EXPECT_EQ(own.Names(), (std::vector<std::string>{"Reference_S.spc", "Sample_S.spc"}));
            EXPECT_EQ(path, own.Wide("Sample_S.spc"));
        }
    }
}

TEST_F(HostSave, RolesThatCannotShareOneFileAreRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* what;
        std::int32_t processing;
        std::size_t referencePoints;
        SpectrumFormat format;
        const wchar_t* reason;
    } cases[] = {
        {"absorbance", YUnitAbsorbance, c_points, SpectrumFormatCommonX,
         L"the sample is in absorbance, the reference in counts"},
        {"counts per second", YUnitCountsPerSecond, c_points, SpectrumFormatEvenX,
         L"the sample is in counts per second, the reference in counts"},
        {"other points", YUnitCounts, c_points + 1, SpectrumFormatCommonX,
         L"the sample and the reference have other X axes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFolder own;
        parameters->Folder->SetFormat(own.Wide());
        parameters->SpectrumFormat = c.format;
        const auto results = Channel(false, c.referencePoints);
        // The refusal names the reason and points to one file per role. The folder stays empty.
        const CTavrinException error = TestSupport::Raised([&] {
            io->SaveResults(*results, true, nullptr, nullptr, XUnitNanometers, c.processing, false, false);
        });
        EXPECT_THAT(error.GetFullMessage(), HasSubstr(c.reason));
        EXPECT_THAT(error.GetFullMessage(), HasSubstr(L"Save one file per role"));
        EXPECT_TRUE(own.Names().empty());
        // One file per role takes them.
        io->SaveResults(*results, false, nullptr, nullptr, XUnitNanometers, c.processing, false, false);
        EXPECT_EQ(own.Names(), (std::vector<std::string>{"Dark_S.spc", "Reference_S.spc", "Sample_S.spc"}));
    }
    // A file of own X arrays takes spectra of other points.
    parameters->Folder->SetFormat(folder.Wide());
    // With X per sub-file, spectra of other point counts can share one file.
    parameters->SpectrumFormat = SpectrumFormatOwnX;
    const auto results = Channel(false, c_points + 1);
    io->SaveResults(*results, true, nullptr, nullptr, XUnitNanometers, YUnitCounts, false, false);
    EXPECT_EQ(SubfileCount(folder / "S.spc"), 3);
}

TEST_F(HostSave, ADamagedRunningIndexFileCountsAsZeroAndReplacesNoEarlierFile) {
    parameters->FileNameMode = FileNameModeIncrement;
    TestSupport::WriteTextFile(folder / "S_000000.spc", "earlier");
    // The index file's NextIndex element is not closed, so the file counts as index 0. The
    // existing S_000000.spc pushes the save to 1, a warning goes to stderr, and the index is
    // rewritten with 2.
    TestSupport::WriteTextFile(folder / "S.spc_Index.xml", "<?xml version=\"1.0\"?>\n<NextIndex>4");
    ::testing::internal::CaptureStderr();
    const std::wstring path = Save();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Name(path), "S_000001.spc");
    EXPECT_EQ(ReadBytes(folder / "S_000000.spc"), "earlier");
    EXPECT_THAT(log, HasSubstr("S.spc_Index.xml is damaged"));
    EXPECT_THAT(TestSupport::ReadTextFile(folder / "S.spc_Index.xml"), HasSubstr("<NextIndex>2</NextIndex>"));
}

TEST_F(HostSave, OnePathLimitForLoadLoadAllAndSave) {
    // A folder name of 300 characters puts every path over the 260-character limit.
    const fs::path longFolder = folder.Path() / std::string(300, 'd');
    const std::wstring longFile = (longFolder / "S.spc").wstring();
    parameters->Folder->SetFormat(longFolder.wstring());
    const std::function<void()> calls[] = {
        [&] { io->Load(longFile); },
        [&] { io->LoadAll(longFile, nullptr); },
        [&] { Save(); },
        [&] {
            io->SaveResults(*Channel(false), false, nullptr, nullptr, XUnitNanometers, YUnitCounts, false,
                            false);
        },
    };
    // All four calls fail with the same HRESULT and message, and none of them creates the folder.
    for (const auto& call : calls) {
        const CTavrinException error = TestSupport::Raised(call);
        EXPECT_EQ(static_cast<std::uint32_t>(error.GetHResult()), 0x800700CEU);
        EXPECT_THAT(error.GetFullMessage(), HasSubstr(L"a path may have at most 260 characters"));
    }
    EXPECT_TRUE(folder.Names().empty());
}

class OtherParameters final : public SaveSpectrumParametersBase {};

TEST_F(HostSave, BadParametersAreRefusedBeforeAnyFolderOrFile) {
    const struct {
        const char* what;
        std::function<void(SaveSpectrumParametersSpc&)> change;
        bool foreign;
        const wchar_t* message;
    } cases[] = {
        {"append with running index",
         [](SaveSpectrumParametersSpc& p) {
             p.Append = true;
             p.FileNameMode = FileNameModeIncrement;
         },
         false, L"!spcParams->Append || fileNameMode != FileNameModeIncrement"},
        {"other plug-in", [](SaveSpectrumParametersSpc&) {}, true,
         L"This pointer is NULL:\n\n   'spcParams'"},
        {"folder mode", [](SaveSpectrumParametersSpc& p) { p.FolderMode = static_cast<FolderMode>(8); },
         false, L"Unknown folder mode."},
        {"file name mode",
         [](SaveSpectrumParametersSpc& p) { p.FileNameMode = static_cast<FileNameMode>(5); }, false,
         L"Unknown file name mode."},
    };
    const auto results = Channel(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto given = std::dynamic_pointer_cast<SaveSpectrumParametersSpc>(parameters->Clone());
        // A new formatter, because Clone shares the Folder formatter; changing the clone's
        // formatter would also change the fixture's parameters.
        given->Folder = std::make_shared<StringFormatter>(folder.Wide() + L"/new/sub");
        c.change(*given);
        // Parameters of a type that is not SPC take the place of the given ones in the foreign
        // case.
        const OtherParameters other;
        const SaveSpectrumParametersBase* passed =
            c.foreign ? static_cast<const SaveSpectrumParametersBase*>(&other) : given.get();
        EXPECT_THAT(MessageOf([&] { io->SaveSpectrum(RoleSpectrum(1), nullptr, passed, L""); }),
                    HasSubstr(c.message));
        EXPECT_THAT(MessageOf([&] {
                        io->SaveResults(*results, true, nullptr, passed, XUnitNanometers, YUnitCounts, false,
                                        false);
                    }),
                    HasSubstr(c.message));
        // The object's own parameters are checked alike when none are passed.
        if (!c.foreign) {
            // The object's parameters are restored after the check so that the next case starts
            // from the fixture's.
            io->SetParameters(given);
            EXPECT_THAT(MessageOf([&] { io->SaveSpectrum(RoleSpectrum(1), nullptr, nullptr, L""); }),
                        HasSubstr(c.message));
            io->SetParameters(parameters);
        }
        // Each refusal comes before the new/sub folder is created.
        EXPECT_TRUE(folder.Names().empty());
    }
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
