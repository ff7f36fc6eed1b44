// spctool load-all: every sub-file of an SPC file, as JSON, as CSV or as one summary line each. A long
// load shows a progress line on a terminal; Ctrl-C stops it and prints what was read so far.
#include "anyspctext.h"
#include "commands.h"
#include "hugepages.h"
#include "spectrumsources.h"
#include "spectrumtext.h"
#include "timestamptext.h"

#include "platform/unicode.h"
#include "stringhelper.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Spctool {

namespace {

using Tavrin::Kyt::Common::Spectrum;
using Tavrin::Platform::ToUtf8;

// Exit code of a program that SIGINT ended.
constexpr int c_interruptedExitCode = 130;

struct LoadAllOptions {
    bool csv = false;
    bool summary = false;
    bool any = false;
    std::string file;
};

// The stop flag that LoadAll reads after each spectrum; set by the SIGINT handler.
bool g_stop = false;

extern "C" void RequestStop(int /*signal*/) {
    __atomic_store_n(&g_stop, true, __ATOMIC_RELAXED);
}

// SIGINT sets the stop flag while the object lives; the previous handling comes back afterwards.
class InterruptStops {
public:
    InterruptStops() {
        struct sigaction action {};
        action.sa_handler = RequestStop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_previous);
    }
    InterruptStops(const InterruptStops&) = delete;
    InterruptStops& operator=(const InterruptStops&) = delete;
    ~InterruptStops() { sigaction(SIGINT, &m_previous, nullptr); }

private:
    struct sigaction m_previous {};
};

// On a terminal, a line on standard error that counts the seconds of a load that takes longer than half a
// second; it is cleared when the load ends.
class ProgressLine {
public:
    explicit ProgressLine(std::string file) : m_file(std::move(file)) {
        if (isatty(STDERR_FILENO) != 0) {
            m_thread = std::thread([this] { Show(); });
        }
    }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    ~ProgressLine() {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_one();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

private:
    void Show() {
        using namespace std::chrono_literals;
        const auto start = std::chrono::steady_clock::now();
        std::unique_lock lock(m_mutex);
        if (m_changed.wait_for(lock, 500ms, [this] { return m_done; })) {
            return;
        }
        do {
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            std::fprintf(stderr, "\rspctool: loading %s ... %.1f s (Ctrl-C stops)", m_file.c_str(),
                         elapsed.count());
            std::fflush(stderr);
        } while (!m_changed.wait_for(lock, 200ms, [this] { return m_done; }));
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }

    std::string m_file;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    std::thread m_thread;
};

void WriteJson(const std::vector<Spectrum>& spectra) {
    std::cout << "[\n";
    for (std::size_t i = 0; i < spectra.size(); ++i) {
        std::string text = FormatSpectrumJson(SpectrumToJson(spectra[i]));
        text.pop_back();
        std::cout << text << (i + 1 < spectra.size() ? ",\n" : "\n");
    }
    std::cout << "]\n";
}

bool ShareX(const std::vector<Spectrum>& spectra) {
    return std::all_of(spectra.begin(), spectra.end(), [&first = spectra.front()](const Spectrum& s) {
        return &s.X() == &first.X() || s.X() == first.X();
    });
}

// One X column and a Y column per sub-file when all share their X values; else an x,y block per sub-file,
// the blocks separated by a blank line.
void WriteCsv(const std::vector<Spectrum>& spectra) {
    if (!ShareX(spectra)) {
        for (std::size_t i = 0; i < spectra.size(); ++i) {
            std::cout << (i == 0 ? "" : "\n");
            WriteSpectrumCsv(std::cout, spectra[i]);
        }
        return;
    }
    std::string line = "x";
    for (std::size_t i = 0; i < spectra.size(); ++i) {
        line += ",y" + std::to_string(i);
    }
    std::cout << line << '\n';
    const std::vector<double>& x = spectra.front().X();
    for (std::size_t k = 0; k < x.size(); ++k) {
        line = NumberText(x[k]);
        for (const Spectrum& spectrum : spectra) {
            line += ',' + NumberText(spectrum.Y()[k]);
        }
        std::cout << line << '\n';
    }
}

std::string Short(double value) {
    if (std::isnan(value)) {
        return "none";
    }
    char text[32];
    std::snprintf(text, sizeof(text), "%.6g", value);
    return text;
}

// The smallest and the largest of the values that are numbers; NaN for both when none is.
std::pair<double, double> Extremes(const std::vector<double>& values) {
    const auto first = std::find_if(values.begin(), values.end(), [](double v) { return !std::isnan(v); });
    if (first == values.end()) {
        return {NAN, NAN};
    }
    double smallest = *first;
    double largest = *first;
    // A NaN compares false and is passed over; without a branch, so that the loop keeps pace with memory.
    for (auto value = first; value != values.end(); ++value) {
        smallest = *value < smallest ? *value : smallest;
        largest = *value > largest ? *value : largest;
    }
    return {smallest, largest};
}

// index, points, first and last X, smallest and largest Y, time stamp, temperature; then the total.
void WriteSummary(const std::vector<Spectrum>& spectra) {
    std::size_t points = 0;
    for (std::size_t i = 0; i < spectra.size(); ++i) {
        const Spectrum& s = spectra[i];
        const auto& x = s.X();
        const auto& y = s.Y();
        const auto [smallest, largest] = Extremes(y);
        points += y.size();
        const std::string xUnit = ToUtf8(ToString(s.XUnit()));
        const std::string yUnit = ToUtf8(YUnitName(s.YUnit()));
        std::cout << i << ": " << y.size() << " points, X " << (x.empty() ? "none" : Short(x.front()))
                  << " to " << (x.empty() ? "none" : Short(x.back())) << ' ' << xUnit << ", Y "
                  << Short(smallest) << " to " << Short(largest) << ' ' << yUnit << ", "
                  << ToUtf8(FormatTimestampText(s.Context().Timestamp)) << ", "
                  << (std::isnan(s.SensorTemperature()) ? "no temperature"
                                                        : Short(s.SensorTemperature()) + " °C")
                  << '\n';
    }
    std::cout << "total: " << spectra.size() << " sub-files, " << points << " points\n";
}

int Run(const LoadAllOptions& options) {
    RestartWithHugePagesForLoad({options.file});
    ToolSpectra loaded;
    {
        const InterruptStops interrupt;
        const ProgressLine progress(options.file);
        loaded = LoadSpectraForTool(options.file, options.any, std::cerr, &g_stop);
    }
    if (loaded.any) {
        if (options.summary) {
            WriteAnySpcSummary(std::cout, *loaded.any);
        } else if (options.csv) {
            WriteAnySpcCsv(std::cout, *loaded.any);
        } else {
            WriteAnySpcJson(std::cout, *loaded.any);
        }
        std::cout.flush();
        return 0;
    }
    const std::vector<Spectrum>& spectra = loaded.spectra;
    if (options.summary) {
        WriteSummary(spectra);
    } else if (options.csv) {
        WriteCsv(spectra);
    } else {
        WriteJson(spectra);
    }
    std::cout.flush();
    if (__atomic_load_n(&g_stop, __ATOMIC_RELAXED)) {
        std::fprintf(stderr, "spctool: the load was stopped after %zu sub-files\n", spectra.size());
        return c_interruptedExitCode;
    }
    return 0;
}

} // namespace

void AddLoadAllCommand(CLI::App& app) {
    auto options = std::make_shared<LoadAllOptions>();
    auto* command = app.add_subcommand("load-all", "Print every sub-file of an SPC file as a spectrum");
    auto* csv =
        command->add_flag("--csv", options->csv,
                          "CSV: one x column and a y column per sub-file (y0, y1 ...) when all sub-files "
                          "share their X values, else an x,y block per sub-file, blocks separated by a "
                          "blank line");
    command
        ->add_flag("--summary", options->summary,
                   "One line per sub-file: index, points, first and last X, smallest and largest Y, time "
                   "stamp, temperature; then a total line")
        ->excludes(csv);
    command->add_flag(
        "--any", options->any,
        "When the module refuses the file for its kind (integer Y values, the old format, other "
        "experiment types or units ...), read it with the reader of every SPC variant: x, y, "
        "unit names, z, memo and log text per sub-file; a line on standard error says so");
    command->add_option("FILE", options->file, "SPC file, used as named (no extension is added)")->required();
    command->callback([options] {
        if (const int code = Run(*options); code != 0) {
            throw CLI::RuntimeError(code);
        }
    });
}

} // namespace Spctool
