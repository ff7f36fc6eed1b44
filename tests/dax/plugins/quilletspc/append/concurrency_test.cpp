// Several processes append to one file at once while another one reads it.
#include "append/appender.h"
#include "append/safeappend.h"
#include "spcfilereader.h"

#include "appendtestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

using namespace Common;
using namespace Testing;

// Four writers making fifteen appends each must leave exactly 1 + 4 × 15 = 61 sub-files, the first
// being the saved spectrum.
constexpr int c_writers = 4;
constexpr int c_appendsEach = 15;

// Forks a child that runs work and exits with 0 when it returns true, or 1 when it returns false
// or throws. _exit skips the child's atexit handlers and stdio flushing. The parent gets the
// child's pid, or -1 when fork fails.
pid_t Spawn(const std::function<bool()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        bool ok = false;
        try {
            ok = work();
        } catch (...) {
            ok = false;
        }
        ::_exit(ok ? 0 : 1);
    }
    return child;
}

// True only for a real child that exited normally with status 0, so a fork failure, a crash or a
// signal all count as failure.
bool Succeeded(pid_t child) {
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The offsets of the sub-file headers when bytes is a whole file as appends leave it, the first spectrum's
// log block at its end; empty otherwise.
std::vector<std::size_t> SubfileOffsets(const std::string& bytes, const std::string& logBlock) {
    if (bytes.size() < SpcMainHeader::c_size) {
        return {};
    }
    const auto header = RecordAt<SpcMainHeader>(bytes, 0);
    if (header.flogoff > bytes.size() || bytes.substr(header.flogoff) != logBlock) {
        return {};
    }
    std::vector<std::size_t> offsets;
    // With TXYXYS, fnpts holds the offset of the sub-file directory, whose 12-byte entries must
    // end exactly where the log block starts.
    if (header.ftflgs & TXYXYS) {
        if (header.fnpts + std::size_t{12} * header.fnsub != header.flogoff) {
            return {};
        }
        for (std::size_t i = 0; i < header.fnsub; ++i) {
            offsets.push_back(RecordAt<SpcSubfileDirectoryEntry>(bytes, header.fnpts + 12 * i).ssfposn);
        }
    } else {
        // Otherwise the sub-files follow the 512-byte main header and the optional common X array,
        // each with a 32-byte header and fnpts 4-byte Y values. For example, fnpts 3 with TXVALS
        // gives first 524 and size 44, so two sub-files need flogoff 612.
        const std::size_t first = 512 + ((header.ftflgs & TXVALS) ? 4 * header.fnpts : 0);
        const std::size_t size = 32 + 4 * std::size_t{header.fnpts};
        if (first + header.fnsub * size != header.flogoff) {
            return {};
        }
        for (std::size_t i = 0; i < header.fnsub; ++i) {
            offsets.push_back(first + i * size);
        }
    }
    // Each sub-file header must fit before the log block and carry its own position as subindx; a
    // torn or reordered file fails this.
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        if (offsets[i] + 32 > header.flogoff || RecordAt<SpcSubfileHeader>(bytes, offsets[i]).subindx != i) {
            return {};
        }
    }
    return offsets;
}

TEST(ConcurrentAppend, WritersLoseNothingAndReadersSeeWholeFiles) {
    const struct {
        SpectrumFormat format;
        bool safe;
    } cases[] = {
        {SpectrumFormatEvenX, false},
        {SpectrumFormatOwnX, false},
        {SpectrumFormatCommonX, true},
        {SpectrumFormatOwnX, true},
    };
    for (const auto& c : cases) {
        const TempFolder folder;
        const std::wstring name = folder.File("a.spc");
        const std::string logBlock = LogBlockOf(SaveFirst(name, c.format));
        const auto stop = folder.Path() / "stop";

        // A reader under the loaders' shared lock, until the writers are done.
        const pid_t reader = Spawn([&] {
            while (!std::filesystem::exists(stop)) {
                const SpcFileReader file(name);
                const std::vector<std::byte> read = file.ReadBytes(0, file.Size(), L"file");
                const std::string bytes(reinterpret_cast<const char*>(read.data()), read.size());
                if (SubfileOffsets(bytes, logBlock).empty()) {
                    return false;
                }
            }
            return true;
        });
        std::vector<pid_t> writers;
        for (int w = 0; w < c_writers; ++w) {
            writers.push_back(Spawn([&, w] {
                const auto parameters = Parameters(c.format, c.safe);
                for (int k = 0; k < c_appendsEach; ++k) {
                    // The first Y value encodes the writer and the append: writer 2's append 7
                    // starts at 3007.
                    SafeAppend(name, {SpectrumAfter(k, 3, 1000.0 * (w + 1) + k)}, &parameters);
                }
                return true;
            }));
        }
        for (const pid_t writer : writers) {
            EXPECT_TRUE(Succeeded(writer)) << "format " << c.format << (c.safe ? ", safe" : "");
        }
        // The stop file is written only after every writer has exited, so the reader checks the
        // file throughout all the appends.
        WriteBytes(stop, "");
        EXPECT_TRUE(Succeeded(reader)) << "format " << c.format << (c.safe ? ", safe" : "");

        const std::string bytes = ReadBytes(name);
        const std::vector<std::size_t> offsets = SubfileOffsets(bytes, logBlock);
        ASSERT_EQ(offsets.size(), std::size_t{1} + c_writers * c_appendsEach);
        // Each writer's spectra are all there, in the order it appended them.
        std::map<int, std::vector<int>> appended;
        for (std::size_t i = 1; i < offsets.size(); ++i) {
            // Own X sub-files hold three 4-byte X values, 12 bytes, between the header and Y. The
            // loop starts at 1 to skip the saved spectrum.
            const std::size_t y = offsets[i] + 32 + (c.format == SpectrumFormatOwnX ? 12 : 0);
            const auto value = static_cast<int>(ValueAt<float>(bytes, y));
            // 3007 goes to key 3 as step 7, so each key collects one writer's sequence in file
            // order.
            appended[value / 1000].push_back(value % 1000);
        }
        ASSERT_EQ(appended.size(), std::size_t{c_writers});
        for (const auto& [writer, sequence] : appended) {
            std::vector<int> expected(c_appendsEach);
            std::iota(expected.begin(), expected.end(), 0);
            EXPECT_EQ(sequence, expected) << "writer " << writer;
        }
        // Only the file and the stop marker may remain, with no leftover copy or journal.
        EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.spc", "stop"}));
    }
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
