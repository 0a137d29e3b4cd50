// The svhost subcommands.
#pragma once

#include <CLI/CLI.hpp>

namespace svhost {

// Adds the subcommands to the program; each runs from its callback and sets
// the exit code.
void RegisterCommands(CLI::App& app);
int ExitCode();

} // namespace svhost
