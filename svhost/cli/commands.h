// The svhost subcommands.
#pragma once

#include <CLI/CLI.hpp>

namespace svhost {

// Adds the subcommands to the program; each runs from its callback and sets
// the exit code.
void RegisterCommands(CLI::App& app);
int ExitCode();

#ifndef _WIN32
// When this program was started as a child of svhost (process/child_start.h):
// does the child's work and ends the process. Otherwise returns at once.
// Called in main before the command line is read.
void RunChildIfAsked(int argc, const char* const* argv);
#endif

} // namespace svhost
