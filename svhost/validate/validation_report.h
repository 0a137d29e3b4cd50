// The outcome of `svhost validate`: one line per check on standard output
// (with the last host calls of a crash and how to replay a failure), and the
// same as JSON for --json.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "check_runner.h"

namespace svhost {

struct ValidationRun {
  std::string pluginPath;
  uint64_t seed = 0;
  int strictness = 5;
  std::vector<CheckResult> results;
  size_t skipped = 0;                // checks not run after --fail-fast stopped the run
  std::vector<std::string> notTried; // what the checks did not try (see coverage.h)

  size_t Failed() const;
  // The first check before `result` that failed for the same reason, or
  // null: a fault every check meets (at load time, say) is told once.
  const CheckResult* SameCauseAs(const CheckResult& result) const;
};

// The line of one check and, for a failure, the lines below it: the last
// host calls of a crash or hang, the parameter values in force and how to
// replay it. A failure whose reason an earlier check gave is one line that
// says so.
void PrintCheckResult(std::ostream& out, const ValidationRun& run, const CheckResult& result);
// The closing lines: what was not tried, how many checks passed and failed.
void PrintSummary(std::ostream& out, const ValidationRun& run);

nlohmann::json ValidationReportJson(const ValidationRun& run);

} // namespace svhost
