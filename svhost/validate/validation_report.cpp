#include "validation_report.h"

#include <cstdio>

namespace svhost {

size_t ValidationRun::Failed() const {
  size_t failed = 0;
  for (const CheckResult& r : results) failed += r.passed ? 0 : 1;
  return failed;
}

void PrintCheckResult(std::ostream& out, const ValidationRun& run, const CheckResult& r) {
  char head[96];
  std::snprintf(head, sizeof head, "%s %-10s seed %-20llu %6.2f s  ", r.passed ? "PASS" : "FAIL", r.name.c_str(),
                static_cast<unsigned long long>(r.seed), r.seconds);
  out << head << r.reason << "\n";
  if (r.passed) return;
  if (!r.lastCalls.empty()) {
    out << "     last host calls:\n";
    for (const std::string& line : r.lastCalls) out << "       " << line << "\n";
  }
  out << "     replay: svhost validate " << run.pluginPath << " --seed " << run.seed << " --strictness "
      << run.strictness << " --only " << r.name << "\n";
}

void PrintSummary(std::ostream& out, const ValidationRun& run) {
  out << run.results.size() << " checks, " << run.results.size() - run.Failed() << " passed, " << run.Failed()
      << " failed\n";
}

nlohmann::json ValidationReportJson(const ValidationRun& run) {
  nlohmann::json checks = nlohmann::json::array();
  for (const CheckResult& r : run.results)
    checks.push_back({{"name", r.name},
                      {"seed", r.seed},
                      {"passed", r.passed},
                      {"reason", r.reason},
                      {"seconds", r.seconds},
                      {"lastCalls", r.lastCalls}});
  return {{"plugin", run.pluginPath},
          {"seed", run.seed},
          {"strictness", run.strictness},
          {"checks", checks},
          {"failed", run.Failed()}};
}

} // namespace svhost
