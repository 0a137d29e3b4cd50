// svhost: the headless effect host.
//   svhost run SCENARIO.json --out DIR [--trace FILE] [--host-id CODE]
//   svhost info PLUGIN [--json] [--host-id CODE]
//   svhost --version
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/version_text.h"
#include "output/temporary_files.h"
#ifndef _WIN32
#include "process/self_command.h"
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // The same bytes as on Linux: no "\r" added before each "\n".
  _setmode(_fileno(stdout), _O_BINARY);
#endif
#ifdef __GLIBC__
  // Renders allocate and free images of several megabytes every frame. The
  // C library would hand each back to the system and fault fresh zeroed
  // pages in for the next (a sixth of a video's CPU time); kept in the heap,
  // they are reused. The peak stays what the largest frame needs.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
  svhost::RemoveTemporariesOnSignal();
#ifndef _WIN32
  svhost::RunChildIfAsked(argc, argv);
  svhost::RecordProgramArguments(argc, argv);
#endif
  CLI::App app{"svhost: runs effect plug-ins headless over an in-memory project"};
  // Arguments starting with "/" are paths, on Windows too (CLI11 would take
  // them for Windows-style options there); options are always "-" and "--".
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", svhost::VersionText, "show svhost's version and the libraries it loaded");
  app.require_subcommand(1);
  svhost::RegisterCommands(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  // What went to standard output must have arrived (a full disk, a closed
  // pipe): a lost result is a failure, not a success.
  std::cout.flush();
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "svhost: standard output: cannot write: %s\n", std::strerror(errno));
    return 1;
  }
  return svhost::ExitCode();
}
