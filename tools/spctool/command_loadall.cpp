// spctool load-all: every sub-file of an SPC file, as JSON, as CSV or as one summary line each. A long
// load shows a progress line on a terminal; Ctrl-C stops it and prints what was read so far.
#include "commands.h"
#include "spectraoutput.h"
#include "spectrumsources.h"
#include "usererror.h"

#include <nlohmann/json.hpp>

#include <chrono>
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

struct LoadAllOptions {
    bool csv = false;
    bool summary = false;
    bool strict = false;
    std::vector<std::string> files;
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

bool Stopped() {
    return __atomic_load_n(&g_stop, __ATOMIC_RELAXED);
}

// The name of a file as a JSON string; bytes that are no UTF-8 become U+FFFD.
std::string JsonString(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Each file in turn, headed by its name when there are several; a file that fails is reported and the
// next one read. As JSON, several files are one array of {"file": NAME, "spectra": [...]}, so that the
// output stays one JSON document.
int Run(const LoadAllOptions& options) {
    const SpectraForm form = options.summary ? SpectraForm::Summary
                             : options.csv   ? SpectraForm::Csv
                                             : SpectraForm::Json;
    const bool array = form == SpectraForm::Json && options.files.size() > 1;
    const InterruptStops interrupt;
    int code = 0;
    if (array) {
        std::cout << "[";
    }
    const char* separator = "\n";
    for (const std::string& file : options.files) {
        if (Stopped()) {
            break;
        }
        ToolSpectra loaded;
        try {
            const ProgressLine progress(file);
            loaded = LoadSpectraForTool(file, options.strict, std::cerr, &g_stop);
        } catch (const std::exception& error) {
            code = ReportError(error);
            continue;
        }
        if (array) {
            std::cout << std::exchange(separator, ",\n") << "{\"file\": " << JsonString(file)
                      << ",\n\"spectra\": ";
            WriteSpectra(std::cout, loaded, form);
            std::cout << "}";
        } else {
            if (options.files.size() > 1) {
                std::cout << "==> " << file << " <==\n";
            }
            WriteSpectra(std::cout, loaded, form);
        }
        std::cout.flush();
        if (Stopped()) {
            std::fprintf(stderr, "spctool: %s: the load was stopped after %zu sub-files\n", file.c_str(),
                         loaded.spectra.size());
        }
    }
    if (array) {
        std::cout << "\n]\n";
    }
    return Stopped() ? c_interruptedExitCode : code;
}

} // namespace

void AddLoadAllCommand(CLI::App& app) {
    auto options = std::make_shared<LoadAllOptions>();
    auto* command = app.add_subcommand(
        "load-all", "Print every sub-file of SPC files as spectra (JSON, CSV or summary lines)");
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
    command->add_flag("--strict", options->strict,
                      "Read with the module's LoadAll alone: files of another SPC variant (the old format, "
                      "integer Y values, other experiment types or units, W planes) are refused instead of "
                      "read by the reader of every variant, which standard error names when it reads a file");
    command->add_option("FILE", options->files, "SPC files, used as named (no extension is added)")
        ->required();
    command->callback([options] {
        if (const int code = Run(*options); code != 0) {
            throw CLI::RuntimeError(code);
        }
    });
}

} // namespace Spctool
