// Reading the host's call trace (one JSON object a line) back in tests.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace svtest {

inline std::vector<nlohmann::json> ReadTraceLines(const std::string& path) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// The lines whose `key` is `value` (e.g. "fn" "AEGP_RegisterWithAEGP").
inline std::vector<nlohmann::json> TraceLinesWith(const std::vector<nlohmann::json>& lines, const std::string& key,
                                                  const std::string& value) {
  std::vector<nlohmann::json> found;
  for (const auto& l : lines)
    if (l.value(key, "") == value) found.push_back(l);
  return found;
}

} // namespace svtest
