// Writing scenario files and audio fixtures for tests.
#pragma once

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace svtest {

inline std::string WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

inline std::string WriteJson(const std::string& path, const nlohmann::json& doc) { return WriteText(path, doc.dump(2)); }

// Runs a command line and returns its exit status.
int RunCommand(const std::string& command);

} // namespace svtest

#include <cstdlib>
#include <sys/wait.h>

inline int svtest::RunCommand(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
