// Writing scenario files and audio fixtures for tests.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

namespace svtest {

inline std::string WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

inline std::string WriteJson(const std::string& path, const nlohmann::json& doc) {
  return WriteText(path, doc.dump(2));
}

// The whole content of a file, as bytes ("" when it cannot be read).
inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a command line and returns its exit status.
int RunCommand(const std::string& command);

} // namespace svtest

#include <cstdlib>
#include <sys/wait.h>

inline int svtest::RunCommand(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
