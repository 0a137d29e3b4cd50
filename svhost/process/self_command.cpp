/*
 * Holds, in function-local statics, the override that SelfCommand returns when it is non-empty
 * (else ThisProgramCommand) and the arguments main recorded.
 */
#include "self_command.h"

#include <utility>

namespace svhost {

namespace {

std::vector<std::string>& Override() {
  static std::vector<std::string> command;
  return command;
}

std::vector<std::string>& Arguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

} // namespace

std::vector<std::string> SelfCommand() { return Override().empty() ? ThisProgramCommand() : Override(); }

void SetSelfCommand(std::vector<std::string> command) { Override() = std::move(command); }

void RecordProgramArguments(int argc, const char* const* argv) {
  // Skips argv[0]; with argc of 0 or less both ends are argv itself, so the list stays empty.
  Arguments().assign(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

const std::vector<std::string>& ProgramArguments() { return Arguments(); }

} // namespace svhost
