// `svhost validate PLUGIN [--seed N] [--strictness 1-10] [--only NAME]
// [--json REPORT]`: puts an effect plug-in through every check, each in a
// process of its own. Exit code 0 when every check passed, 1 when one
// failed, 2 for bad input.
#pragma once

#include <CLI/CLI.hpp>

namespace svhost {

// The seed a run uses unless --seed says otherwise, so that runs repeat.
constexpr uint64_t kDefaultValidationSeed = 1;

void AddValidateCommand(CLI::App& app, int* exit_code);

} // namespace svhost
