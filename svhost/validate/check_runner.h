// Runs one check in a child process (a fresh svhost process, see
// process/child_start.h): the child makes a fresh host, runs the
// check and writes its outcome on a pipe; the parent waits with a time
// limit. A crash, a hang or an exit without an outcome is a failed check,
// with the signal and the last calls the plug-in made into the host (read
// from the child's trace file).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "check.h"

namespace svhost {

struct CheckResult {
  std::string name;
  uint64_t seed = 0;
  bool passed = false;
  std::string reason;                 // the note of a pass, the reason of a failure
  double seconds = 0.0;               // wall time of the child
  std::vector<std::string> lastCalls; // after a crash or hang: the trace's last lines
  std::vector<std::string> values;    // after a failure: each parameter's value in force, as a user reads it
};

struct RunLimits {
  double secondsPerCheck = 120.0;
  size_t lastCallLines = 10;
  // Called every `waitingEvery` seconds while the check runs, with the time
  // so far and the step the check is in ("" before its first).
  std::function<void(double seconds, const std::string& step)> waiting;
  double waitingEvery = 5.0;
};

CheckResult RunCheckIsolated(const CheckDef& check, const CheckInput& input, const RunLimits& limits);

// The child's side of RunCheckIsolated, a fresh svhost process that learns
// the check, its input and its report's secret from `job` (the child work
// named kCheckWork): runs the check and reports on `out_fd`. Returns the
// child's exit code.
inline constexpr char kCheckWork[] = "check";
int RunCheckChild(const nlohmann::json& job, int out_fd);

// "SIGSEGV", "SIGABRT", ... or "signal N".
std::string SignalName(int sig);

} // namespace svhost
