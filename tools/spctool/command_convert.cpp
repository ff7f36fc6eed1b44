// spctool convert: SPC files of every variant to CSV, JSON or the module's own SPC files, one output file
// per input in a folder, in parallel over the files. Nothing is skipped without a word: each refused file
// is reported, and a summary counts the converted and the refused files.
#include "anyspcspectra.h"
#include "commands.h"
#include "evenspacing.h"
#include "fileaccess.h"
#include "spectraoutput.h"
#include "spectrumsources.h"
#include "usererror.h"

#include "append/safeappend.h"
#include "diagnostics/tavrinexception.h"
#include "platform/filereplace.h"
#include "platform/unicode.h"
#include "save/singlefilewriter.h"
#include "savespectrumparametersspc.h"
#include "timestamptext.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Spctool {

namespace {

using namespace Tavrin::Kyt;
using Tavrin::Platform::FromUtf8;

// A jobs value of 0 means "not given", and Run then uses the processor count; CLI11 checks the 1
// to 256 range only when -j is given.
struct ConvertOptions {
    std::string to;
    std::string folder;
    unsigned jobs = 0;
    bool strict = false;
    std::vector<std::string> files;
};

// Joins the folder, the input's stem and the format. For example, folder "out", file
// "data/run1.spc" and --to csv give "out/run1.csv". stem drops only the last extension, so
// "a.b.spc" becomes "a.b".
std::string OutputOf(const ConvertOptions& options, const std::string& file) {
    return (std::filesystem::path(options.folder) / std::filesystem::path(file).stem()).string() + "." +
           options.to;
}

// Sub-files that share their X keep one X array, as first and last value when evenly spaced (so that the
// values are not rounded to floats); others keep one each.
QuilletSpc::SpectrumFormat FormatOf(const std::vector<Common::Spectrum>& spectra) {
    // Whole X vectors are compared with ==. WriteSpc calls this only with at least one spectrum,
    // which front needs.
    const bool shared = std::all_of(spectra.begin(), spectra.end(),
                                    [&](const Common::Spectrum& s) { return s.X() == spectra.front().X(); });
    if (!shared) {
        return QuilletSpc::SpectrumFormatOwnX;
    }
    return EvenlySpaced(spectra.front().X()) ? QuilletSpc::SpectrumFormatEvenX
                                             : QuilletSpc::SpectrumFormatCommonX;
}

void WriteSpc(const std::string& output, const std::vector<Common::Spectrum>& spectra) {
    if (spectra.empty()) {
        throw UserError("holds no sub-file, and an SPC file of the module needs one");
    }
    QuilletSpc::SaveSpectrumParametersSpc parameters;
    parameters.SpectrumFormat = FormatOf(spectra);
    // Replaced whole: the first spectrum makes the file, the others are appended to it.
    std::filesystem::remove(output);
    // The first spectrum's timestamp serves as the file's timestamp text.
    QuilletSpc::SaveSingleFile(FromUtf8(output), spectra.front(),
                               FormatTimestampText(spectra.front().Context().Timestamp), &parameters, L"");
    if (spectra.size() > 1) {
        // The remaining spectra are appended in one call with the same parameters, so every
        // sub-file uses the format chosen for the whole set.
        QuilletSpc::SafeAppend(FromUtf8(output), std::vector(spectra.begin() + 1, spectra.end()),
                               &parameters);
    }
}

// Converts one file; notes (the reader used, units that did not map) go to notes.
void ConvertOne(const ConvertOptions& options, const std::string& file, std::ostream& notes) {
    // Loading happens outside the try, so only writing failures pass through RefuseWithSystemCause
    // under the output's name.
    const ToolSpectra spectra = LoadSpectraForTool(file, options.strict, notes);
    const std::string output = OutputOf(options, file);
    try {
        if (options.to == "spc") {
            // When the tool's own loader produced the spectra, they are written as they are;
            // otherwise ModelSpectraOf maps the other variant first and its notes go out with this
            // file's notes.
            if (!spectra.any) {
                WriteSpc(output, spectra.spectra);
                return;
            }
            const ModelSpectra model = ModelSpectraOf(*spectra.any, file);
            for (const std::string& note : model.notes) {
                notes << "spctool: " << note << "\n";
            }
            WriteSpc(output, model.spectra);
            return;
        }
        // The text is formatted entirely in memory before the output file is touched, so a
        // formatting failure writes nothing.
        std::ostringstream text;
        WriteSpectra(text, spectra, options.to == "csv" ? SpectraForm::Csv : SpectraForm::Json);
        Tavrin::Platform::ReplaceFileContent(FromUtf8(output), text.str());
    } catch (const Tavrin::CTavrinException& error) {
        RefuseWithSystemCause(output, error);
        // The failure is rethrown as a UserError that names the input file, not the output.
        throw UserError(file + ": " + PlainMessage(error), FullError(error));
    }
}

// On a terminal, "converted 3 of 10 files" on one line of standard error, rewritten as files finish.
class Progress {
public:
    // Draws only when standard error is a terminal, so redirected output gets no carriage returns
    // or escape codes.
    explicit Progress(std::size_t total) : m_total(total), m_shown(isatty(STDERR_FILENO) != 0) {}
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    ~Progress() {
        if (m_shown) {
            // "\r" returns to the first column and ESC[K erases to the line's end, which removes
            // the last progress line.
            std::fputs("\r\033[K", stderr);
        }
    }

    // Under the caller's lock.
    void Done() {
        ++m_done;
        if (m_shown) {
            std::fprintf(stderr, "\rspctool: converted %zu of %zu files", m_done, m_total);
            std::fflush(stderr);
        }
    }

    // A report line, on a line of its own before the progress line.
    void Report(const std::string& text) {
        // On a terminal, the current progress line is erased first so the report starts at column
        // 0. The text should end in a line end, so that the next Done draws below it.
        std::fprintf(stderr, "%s%s", m_shown ? "\r\033[K" : "", text.c_str());
    }

private:
    std::size_t m_total;
    std::size_t m_done = 0;
    bool m_shown;
};

int Run(const ConvertOptions& options) {
    // ReadProblem reporting a folder is the accepted case here; any other problem, or none, means
    // -o does not name an existing folder.
    if (const auto problem = ReadProblem(options.folder); problem && *problem != "is a folder, not a file") {
        throw UserError(options.folder + ": " + *problem + "; -o names an existing folder");
    }
    // Asks FolderProblem about a path inside the folder, as an output file there would have.
    if (const auto problem = FolderProblem((std::filesystem::path(options.folder) / "x").string())) {
        throw UserError(*problem);
    }
    // Two inputs of one name would write one output.
    std::map<std::string, std::string> outputs;
    for (const std::string& file : options.files) {
        const auto [at, added] = outputs.emplace(OutputOf(options, file), file);
        if (!added) {
            throw UserError(file + " and " + at->second + " would both be converted to " + at->first +
                            "; convert them into different folders");
        }
    }
    // For example, 8 processors and 3 files give 3 jobs. hardware_concurrency may return 0, and
    // max then keeps the count at 1.
    const unsigned jobs = std::max(
        1U, std::min<unsigned>(options.jobs != 0 ? options.jobs : std::thread::hardware_concurrency(),
                               static_cast<unsigned>(options.files.size())));
    std::mutex lock;
    Progress progress(options.files.size());
    // Each fetch-and-increment hands out one index, so every file is converted exactly once across
    // all threads, and a thread stops when its index passes the end.
    std::atomic<std::size_t> next = 0;
    // Guarded by lock, like progress and every line written to standard error.
    std::size_t refused = 0;
    const auto work = [&] {
        for (std::size_t i = next++; i < options.files.size(); i = next++) {
            // Each file's notes are collected apart and printed under the lock, so lines from
            // files converting at the same time do not interleave.
            std::ostringstream notes;
            std::optional<UserError> failure;
            try {
                ConvertOne(options, options.files[i], notes);
            } catch (const UserError& error) {
                // A UserError keeps its own message and detail; any other exception gets the
                // file's name in front.
                failure = error;
            } catch (const std::exception& error) {
                failure = UserError(options.files[i] + ": " + error.what());
            }
            const std::lock_guard guard(lock);
            progress.Report(notes.str());
            if (failure) {
                // An empty report only erases the progress line, so ReportError's text starts at
                // column 0.
                progress.Report("");
                ReportError(*failure);
                ++refused;
            }
            progress.Done();
        }
    };
    std::vector<std::thread> threads;
    // Starts jobs minus one threads, because the calling thread also runs the work.
    for (unsigned t = 1; t < jobs; ++t) {
        threads.emplace_back(work);
    }
    work();
    // Every thread is joined before the summary, so refused holds its final count.
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::fprintf(stderr, "spctool: converted %zu files, refused %zu\n", options.files.size() - refused,
                 refused);
    return refused == 0 ? 0 : c_failureExitCode;
}

} // namespace

void AddConvertCommand(CLI::App& app) {
    auto options = std::make_shared<ConvertOptions>();
    auto* command = app.add_subcommand(
        "convert", "Convert SPC files of every variant to CSV, JSON or the module's own SPC files, one "
                   "output per file (DIR/NAME.csv, .json or .spc), in parallel over the files");
    command
        ->add_option("--to", options->to,
                     "csv: what load-all --csv prints; json: what load-all prints; spc: the module's own "
                     "SPC file (other variants written with X, Y, units and memo where they map)")
        ->required()
        ->check(CLI::IsMember({"csv", "json", "spc"}));
    command->add_option("-o,--output", options->folder, "The folder for the converted files; it must exist")
        ->required();
    command
        ->add_option("-j,--jobs", options->jobs,
                     "Files converted at once (default: the number of processors)")
        ->check(CLI::Range(1U, 256U));
    command->add_flag("--strict", options->strict,
                      "Read with the module's LoadAll alone; files of another SPC variant are refused");
    command->add_option("FILE", options->files, "SPC files to convert")->required();
    command->footer("Each refused file is reported on standard error, and a last line counts the converted "
                    "and the refused files; the exit code is 1 when any file was refused.");
    command->callback([options] {
        if (const int code = Run(*options); code != 0) {
            // CLI11 turns the RuntimeError into the process's exit code.
            throw CLI::RuntimeError(code);
        }
    });
}

} // namespace Spctool
