// Reading back svhost's call trace: one JSON object a line.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace svtest {

inline std::vector<nlohmann::json> ReadTrace(const std::string& path) {
  std::vector<nlohmann::json> calls;
  std::ifstream lines(path);
  for (std::string line; std::getline(lines, line);) calls.push_back(nlohmann::json::parse(line));
  return calls;
}

} // namespace svtest
