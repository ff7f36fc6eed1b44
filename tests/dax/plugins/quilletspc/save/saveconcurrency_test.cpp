// Several processes save with the same parameters at once through the loaded module.
#include "loadedplugin.h"
#include "spctestsupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

using namespace Common;
using namespace Testing;

constexpr int c_savers = 4;
constexpr int c_savesEach = 8;

// Each child saves c_savesEach spectra with its own file-IO object and the given parameters.
std::vector<pid_t> SpawnSavers(const std::function<void(SaveSpectrumParametersSpc&)>& set) {
    std::vector<pid_t> children;
    for (int i = 0; i < c_savers; ++i) {
        const pid_t child = ::fork();
        if (child == 0) {
            bool ok = true;
            try {
                const auto io = LoadedPlugin::Get().MakeFileIo();
                const auto parameters = LoadedPlugin::Get().MakeParameters();
                set(*parameters);
                const Spectrum spectrum = MakeSpectrum(64);
                for (int k = 0; k < c_savesEach; ++k) {
                    io->SaveSpectrum(spectrum, nullptr, parameters.get(), L"");
                }
            } catch (...) {
                ok = false;
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    return children;
}

void ExpectAllSucceeded(const std::vector<pid_t>& children) {
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

// The sub-file count of each SPC file in the folder.
std::vector<std::int32_t> SubfileCounts(const TempFolder& folder) {
    std::vector<std::int32_t> counts;
    for (const auto& name : folder.Names()) {
        if (name.ends_with(".spc")) {
            counts.push_back(ValueAt<std::int32_t>(ReadBytes(folder / name), 24));
        }
    }
    return counts;
}

TEST(ConcurrentSaves, RunningIndexGivesEverySaveItsOwnNewFile) {
    // Loaded before the children are made, so that they share nothing but the files.
    LoadedPlugin::Get();
    const TempFolder folder;
    ExpectAllSucceeded(SpawnSavers([&](SaveSpectrumParametersSpc& p) {
        p.Folder->SetFormat(folder.Wide());
        p.Name->SetFormat(L"S");
        p.FileNameMode = FileNameModeIncrement;
    }));
    const std::vector<std::int32_t> counts = SubfileCounts(folder);
    EXPECT_EQ(counts, std::vector<std::int32_t>(c_savers * c_savesEach, 1));
    EXPECT_TRUE(std::filesystem::exists(folder / "S_000031.spc"));
}

TEST(ConcurrentSaves, AppendsAllLandAndEveryFileLoads) {
    LoadedPlugin::Get();
    for (const bool safe : {false, true}) {
        SCOPED_TRACE(safe);
        const TempFolder folder;
        ExpectAllSucceeded(SpawnSavers([&](SaveSpectrumParametersSpc& p) {
            p.Folder->SetFormat(folder.Wide());
            p.Name->SetFormat(L"S");
            p.Append = true;
            p.SafeAppendMode = safe;
        }));
        // A saver that finds the file busy waits for it: the series stays in one file, which is whole: its
        // sub-files, each a 32-byte header and 64 values behind one common X array, end where its log
        // block begins.
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"S.spc"});
        const std::string bytes = ReadBytes(folder / "S.spc");
        const auto count = ValueAt<std::int32_t>(bytes, 24);
        EXPECT_EQ(count, c_savers * c_savesEach);
        EXPECT_EQ(ValueAt<std::uint32_t>(bytes, 248), 512 + 4 * 64 + count * (32 + 4 * 64));
    }
}

TEST(ConcurrentSaves, ThreadsOfOneHostAppendingToOneNameKeepOneFile) {
    constexpr int c_threads = 8;
    constexpr int c_savesPerThread = 5;
    const TempFolder folder;
    const auto io = LoadedPlugin::Get().MakeFileIo();
    const auto parameters = LoadedPlugin::Get().MakeParameters();
    parameters->Folder->SetFormat(folder.Wide());
    parameters->Name->SetFormat(L"S");
    parameters->Append = true;
    const Spectrum spectrum = MakeSpectrum(64);
    std::atomic<int> failures{0};
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < c_threads; ++t) {
            threads.emplace_back([&] {
                for (int k = 0; k < c_savesPerThread; ++k) {
                    try {
                        io->SaveSpectrum(spectrum, nullptr, parameters.get(), L"");
                    } catch (...) {
                        ++failures;
                    }
                }
            });
        }
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"S.spc"});
    EXPECT_EQ(SubfileCounts(folder), std::vector<std::int32_t>{c_threads * c_savesPerThread});
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
