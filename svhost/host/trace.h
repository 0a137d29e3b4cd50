// The call trace: every call a plug-in makes into the host, one JSON object a
// line, so that tests and users can check what was called and in which order.
#pragma once

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

namespace svhost {

class Trace {
 public:
  Trace() = default;
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // Starts writing to `path` (truncates it). Throws std::runtime_error when
  // the file cannot be opened.
  void Open(const std::string& path);
  bool Enabled() const { return file_ != nullptr; }

  // One line: {"cmd", "api", ["suite", "version",] "fn", "args", "result"}.
  // `api` is "inter", "utils", "ansi", "basic" or "suite".
  void Write(const std::string& cmd, const char* api, const char* suite, int version, const char* fn,
             const nlohmann::json& args, const nlohmann::json& result);

 private:
  std::FILE* file_ = nullptr;
};

} // namespace svhost
