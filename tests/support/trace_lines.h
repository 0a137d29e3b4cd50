// Reading the host's call trace (one JSON object a line) back in tests: the
// calls a plug-in made into the host, and apart from them the line svhost
// writes for each command it sent ({"command": ...}, after the command's calls).
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace svtest {

// Every line, calls and commands, in the order written.
inline std::vector<nlohmann::json> ReadAllTraceLines(const std::string& path) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

inline bool IsCommandLine(const nlohmann::json& line) { return line.contains("command"); }

// The calls only.
inline std::vector<nlohmann::json> ReadTraceLines(const std::string& path) {
  std::vector<nlohmann::json> calls;
  for (auto& line : ReadAllTraceLines(path))
    if (!IsCommandLine(line)) calls.push_back(std::move(line));
  return calls;
}

// The lines whose `key` is `value` (e.g. "fn" "AEGP_RegisterWithAEGP").
inline std::vector<nlohmann::json> TraceLinesWith(const std::vector<nlohmann::json>& lines, const std::string& key,
                                                  const std::string& value) {
  std::vector<nlohmann::json> found;
  for (const auto& l : lines)
    if (l.value(key, "") == value) found.push_back(l);
  return found;
}

// The calls of `fn` made within the command `cmd` ("SEQUENCE_SETUP", "EVENT").
inline size_t CountCallsIn(const std::vector<nlohmann::json>& lines, const std::string& fn, const std::string& cmd) {
  size_t n = 0;
  for (const auto& l : lines) n += l.value("fn", "") == fn && l.value("cmd", "") == cmd;
  return n;
}

// Which call of `fn`, counted over the whole run as a scenario's "faults"
// count them (1 is the first), is the first one made within `cmd`; 0 when
// `cmd` made none.
inline long long FirstCallIn(const std::vector<nlohmann::json>& lines, const std::string& fn, const std::string& cmd) {
  long long nth = 0;
  for (const auto& l : lines) {
    if (l.value("fn", "") != fn) continue;
    ++nth;
    if (l.value("cmd", "") == cmd) return nth;
  }
  return 0;
}

// The lines of the failures the host injected.
inline std::vector<nlohmann::json> InjectedLines(const std::vector<nlohmann::json>& lines) {
  std::vector<nlohmann::json> found;
  for (const auto& l : lines)
    if (l.contains("args") && l["args"].is_object() && l["args"].contains("injected")) found.push_back(l);
  return found;
}

} // namespace svtest
