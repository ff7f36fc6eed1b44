// spctool: writes, appends, loads and inspects SPC files, and loads the plug-in as a host does.
#include "commands.h"

#include "diagnostics/tavrinexception.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    CLI::App app{"spctool: write, append, load and inspect SPC spectral data files"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "spctool 1.0.0");
    Spctool::AddPluginsCommand(app);
    Spctool::AddWriteCommand(app);
    Spctool::AddLoadCommand(app);
    Spctool::AddLoadAllCommand(app);
    Spctool::AddInfoCommand(app);
    Spctool::AddAppendCommand(app);
    Spctool::AddSaveCommands(app);
    try {
        app.parse(argc, argv);
        return 0;
    } catch (const CLI::ParseError& error) {
        return app.exit(error);
    } catch (const Tavrin::CTavrinException& error) {
        std::fprintf(stderr, "spctool: %s\n", error.what());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "spctool: %s\n", error.what());
    }
    return 1;
}
