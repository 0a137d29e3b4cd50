// The call trace: every call a plug-in makes into the host, and after the
// calls made during a command, a line for the command itself (what the host
// asked, what the plug-in answered, how long it took), one JSON object a line,
// so that tests and users can check what was called and in which order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "output/output_file.h"

namespace svhost {

class Trace {
 public:
  Trace() = default;
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // Starts writing to `path` (truncates it) as a live OutputFile: each line
  // is in the file as soon as it is written. Throws std::runtime_error when
  // the file cannot be opened.
  void Open(const std::string& path);
  // Closes the file. Throws OutputError naming the file and the reason when
  // a line could not be written. The destructor closes a trace still open,
  // keeping quiet about failures.
  void Close();
  // Also keeps every line in memory, for callers that inspect the calls
  // themselves (tests of code running inside a command).
  void KeepInMemory() { keep_ = true; }
  bool Enabled() const { return file_ != nullptr || keep_; }
  // The calls kept, and apart from them the command lines kept.
  const std::vector<nlohmann::json>& Kept() const { return kept_; }
  const std::vector<nlohmann::json>& KeptCommands() const { return keptCommands_; }
  void ClearKept() {
    kept_.clear();
    keptCommands_.clear();
  }

  // One line: {"cmd", "api", ["suite", "version",] "fn", "args", "result"}.
  // `api` is "inter", "utils", "ansi", "basic" or "suite".
  void Write(const std::string& cmd, const char* api, const char* suite, int version, const char* fn,
             const nlohmann::json& args, const nlohmann::json& result);
  // One command line, {"command", ...}: written as given.
  void WriteCommand(const nlohmann::json& line);

 private:
  std::unique_ptr<OutputFile> file_;
  bool keep_ = false;
  std::vector<nlohmann::json> kept_;
  std::vector<nlohmann::json> keptCommands_;

  void WriteLine(const nlohmann::json& line);
};

} // namespace svhost
