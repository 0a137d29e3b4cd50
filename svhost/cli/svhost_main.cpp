// svhost: the headless effect host.
//   svhost run SCENARIO.json --out DIR [--trace FILE] [--host-id CODE]
//   svhost info PLUGIN [--json] [--host-id CODE]
#include <cstdio>
#include <filesystem>
#include <iostream>

#include <CLI/CLI.hpp>

#include "cli/commands.h"

int main(int argc, char** argv) {
  CLI::App app{"svhost: runs effect plug-ins headless over an in-memory project"};
  app.require_subcommand(1);
  svhost::RegisterCommands(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  return svhost::ExitCode();
}
