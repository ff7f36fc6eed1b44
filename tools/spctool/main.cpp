// spctool: writes, appends, loads and inspects SPC files, and loads the plug-in as a host does.
#include "commands.h"
#include "usererror.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace {

// CLI11 keeps option groups as unnamed sub-commands; the filter leaves only those with a name a
// user can type.
std::vector<CLI::App*> Subcommands(CLI::App& app) {
    return app.get_subcommands([](const CLI::App* command) { return !command->get_name().empty(); });
}

// The sub-commands, for the message of an unknown one.
std::string SubcommandNames(CLI::App& app) {
    std::string names;
    for (const CLI::App* command : Subcommands(app)) {
        // The separator goes only between names, giving for example "plugins, write, load".
        names += (names.empty() ? "" : ", ") + command->get_name();
    }
    return names;
}

bool IsSubcommand(CLI::App& app, std::string_view word) {
    const auto commands = Subcommands(app);
    // check_name matches the word the way CLI11 matches it when parsing, so aliases count as
    // sub-commands too.
    return std::any_of(commands.begin(), commands.end(),
                       [word](const CLI::App* command) { return command->check_name(std::string(word)); });
}

// The first argument that is no option names the sub-command; nothing when there is none.
std::string_view FirstWord(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // Every argument starting with '-' is skipped, so "spctool --version" finds no word and
        // reaches the parser.
        if (!word.starts_with('-')) {
            return word;
        }
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"spctool: write, append, load, inspect, convert and plot SPC spectral data files"};
    // Exactly one sub-command must be given; none or a second is a parse error, which exits with
    // the usage code.
    app.require_subcommand(1);
    // Options of the top-level app, such as --verbose, may also follow the sub-command's name.
    app.fallthrough();
    app.set_version_flag("--version", "spctool 1.0.0");
    app.add_flag_callback(
        "-v,--verbose", [] { Spctool::SetVerbose(true); },
        "On failure, also the host's full error (code, function, file, line) below the message");
    app.footer("Exit codes: 0 success, 1 failure, 2 usage error (unknown sub-command or option, bad option "
               "value, missing argument), 130 interrupted (Ctrl-C).");
    Spctool::AddPluginsCommand(app);
    Spctool::AddWriteCommand(app);
    Spctool::AddLoadCommand(app);
    Spctool::AddLoadAllCommand(app);
    Spctool::AddInfoCommand(app);
    Spctool::AddAppendCommand(app);
    Spctool::AddSaveCommands(app);
    Spctool::AddPlotCommand(app);
    Spctool::AddConvertCommand(app);
    // Checked before parsing, so an unknown word exits with the usage code and a message listing
    // every sub-command's name.
    if (const std::string_view word = FirstWord(argc, argv); !word.empty() && !IsSubcommand(app, word)) {
        std::fprintf(stderr, "spctool: unknown sub-command '%s'; the sub-commands are: %s\n",
                     std::string(word).c_str(), SubcommandNames(app).c_str());
        return Spctool::c_usageExitCode;
    }
    try {
        app.parse(argc, argv);
        return 0;
    } catch (const CLI::RuntimeError& error) {
        // A command's own exit code: a failure reported already, or an interrupt.
        return error.get_exit_code();
    } catch (const CLI::CallForHelp& error) {
        // app.exit prints the help or the version and returns its own exit code.
        return app.exit(error);
    } catch (const CLI::CallForAllHelp& error) {
        return app.exit(error);
    } catch (const CLI::CallForVersion& error) {
        return app.exit(error);
    } catch (const CLI::ParseError& error) {
        // app.exit prints the parse error; its returned code is replaced by the usage code.
        app.exit(error);
        return Spctool::c_usageExitCode;
    } catch (const std::exception& error) {
        // Any other exception is handed to ReportError, whose return value becomes the exit code.
        return Spctool::ReportError(error);
    }
}
