// `svhost keys`: audio in, keyframes out, through Wavecrest's Apply button.
#pragma once

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

namespace svhost {

// Adds the subcommand; its callback stores its exit status in *exit_code.
void AddKeysCommand(CLI::App& app, int* exit_code);

// A `keys --out-dir` worker, the child work named kKeysFileWork: a fresh
// svhost process whose job is the command's arguments (it reads them as the
// command did), the plug-in the command chose and the index of its file.
// Runs that file and hands its outcome over on `outcome_fd`; returns the
// worker's exit code.
inline constexpr char kKeysFileWork[] = "keys-file";
int RunKeysFileChild(const nlohmann::json& job, int outcome_fd);

} // namespace svhost
