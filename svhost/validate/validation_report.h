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

  size_t Failed() const;
};

// The line of one check and, for a failure, the lines below it.
void PrintCheckResult(std::ostream& out, const ValidationRun& run, const CheckResult& result);
// The closing line: how many checks passed and failed.
void PrintSummary(std::ostream& out, const ValidationRun& run);

nlohmann::json ValidationReportJson(const ValidationRun& run);

} // namespace svhost
