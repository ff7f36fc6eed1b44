// The sub-commands of spctool; each file adds one to the application.
#pragma once

#include <CLI/CLI.hpp>

namespace Spctool {

void AddPluginsCommand(CLI::App& app);
void AddWriteCommand(CLI::App& app);
void AddLoadCommand(CLI::App& app);
void AddLoadAllCommand(CLI::App& app);
void AddInfoCommand(CLI::App& app);
void AddAppendCommand(CLI::App& app);
void AddSaveCommands(CLI::App& app);
void AddPlotCommand(CLI::App& app);
void AddConvertCommand(CLI::App& app);

} // namespace Spctool
