// `svhost keys`: audio in, keyframes out, through Wavecrest's Apply button.
#pragma once

#include <CLI/CLI.hpp>

namespace svhost {

// Adds the subcommand; its callback stores its exit status in *exit_code.
void AddKeysCommand(CLI::App& app, int* exit_code);

} // namespace svhost
