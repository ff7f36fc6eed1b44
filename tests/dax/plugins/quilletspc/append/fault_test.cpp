// Appends whose writes fail part-way: a child process may not grow files beyond a limit, so that the
// writes of an append fail one after the other as the limit rises.
#include "append/appender.h"
#include "append/safeappend.h"

#include "appendtestsupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

using namespace Common;
using namespace Testing;

enum class Outcome { Returned, Raised, Failed };

// Runs call in a child process that may write files up to limit bytes long.
Outcome RunWithFileSizeLimit(std::uint64_t limit, const std::function<void()>& call) {
    const pid_t child = ::fork();
    if (child == 0) {
        // A write beyond the limit then fails with EFBIG instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{limit, limit};
        int code = 3;
        if (::setrlimit(RLIMIT_FSIZE, &size) == 0) {
            try {
                call();
                code = 0;
            } catch (const CTavrinException&) {
                code = 1;
            } catch (...) {
                code = 2;
            }
        }
        ::_exit(code);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return Outcome::Failed;
    }
    switch (WEXITSTATUS(status)) {
    case 0:
        return Outcome::Returned;
    case 1:
        return Outcome::Raised;
    default:
        return Outcome::Failed;
    }
}

struct Growth {
    SpectrumFormat saved;
    std::size_t appendsBefore;
    SpectrumFormat format;
};

constexpr Growth c_growths[] = {
    {SpectrumFormatEvenX, 0, SpectrumFormatEvenX},
    {SpectrumFormatCommonX, 2, SpectrumFormatCommonX},
    {SpectrumFormatCommonX, 0, SpectrumFormatOwnX}, // the conversion to own X arrays
    {SpectrumFormatOwnX, 2, SpectrumFormatOwnX},
};

// The rollback journal, a file of its own under the same limit, holds what an append overwrites: the
// log block, the main header and a few records. With this many points the file before the append is
// longer than its journal, so that from the old size on the limit lets the journal through and the
// writes to the file itself fail one after the other.
constexpr std::size_t c_points = 64;

// The file before the append under test.
std::string Prepare(const std::wstring& name, const Growth& growth) {
    SaveFirst(name, growth.saved, MakeSpectrum(c_points));
    for (std::size_t i = 0; i < growth.appendsBefore; ++i) {
        const auto parameters = Parameters(growth.format);
        Append(name, SpectrumAfter(static_cast<double>(i + 1), c_points), &parameters);
    }
    return ReadBytes(name);
}

TEST(AppendFaults, AFailedWritePutsTheFileBackAsItWas) {
    for (const Growth& growth : c_growths) {
        const TempFolder folder;
        const std::wstring name = folder.File("a.spc");
        const auto parameters = Parameters(growth.format);
        const std::string before = Prepare(name, growth);
        Append(name, SpectrumAfter(10, c_points), &parameters);
        const std::string after = ReadBytes(name);

        // A failed append leaves the file as it was, ready for the next limit.
        WriteBytes(folder.Path() / "a.spc", before);
        for (std::uint64_t limit = before.size(); limit <= after.size(); ++limit) {
            const Outcome outcome =
                RunWithFileSizeLimit(limit, [&] { Append(name, SpectrumAfter(10, c_points), &parameters); });
            const bool whole = limit == after.size();
            ASSERT_EQ(outcome, whole ? Outcome::Returned : Outcome::Raised)
                << "format " << growth.format << ", limit " << limit;
            ASSERT_EQ(ReadBytes(name), whole ? after : before)
                << "format " << growth.format << ", limit " << limit;
        }
    }
}

TEST(AppendFaults, SafeAppendLeavesNeitherAChangedFileNorACopyBehind) {
    for (const Growth& growth : c_growths) {
        const TempFolder folder;
        const std::wstring name = folder.File("a.spc");
        const auto parameters = Parameters(growth.format, true);
        const std::vector<Spectrum> spectra{SpectrumAfter(10, c_points), SpectrumAfter(20, c_points)};
        const std::string before = Prepare(name, growth);
        SafeAppend(name, spectra, &parameters);
        const std::string after = ReadBytes(name);

        // Below the old size the copy fails; above it the appends to the copy do, one write after the other.
        std::set<std::uint64_t> limits{0, before.size() - 1, before.size(), after.size() - 1, after.size()};
        for (std::uint64_t limit = 0; limit < after.size(); limit += limit < before.size() ? 97 : 5) {
            limits.insert(limit);
        }
        WriteBytes(folder.Path() / "a.spc", before);
        for (const std::uint64_t limit : limits) {
            const Outcome outcome =
                RunWithFileSizeLimit(limit, [&] { SafeAppend(name, spectra, &parameters); });
            const bool whole = limit == after.size();
            ASSERT_EQ(outcome, whole ? Outcome::Returned : Outcome::Raised)
                << "format " << growth.format << ", limit " << limit;
            ASSERT_EQ(ReadBytes(name), whole ? after : before)
                << "format " << growth.format << ", limit " << limit;
            ASSERT_EQ(folder.Names(), std::vector<std::string>{"a.spc"}) << "limit " << limit;
        }
    }
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
