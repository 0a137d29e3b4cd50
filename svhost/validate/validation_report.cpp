/*
 * Turns a ValidationRun into text and JSON. PrintCheckResult and ValidationReportJson both read
 * Failed and SameCauseAs, so both fold a repeated failure reason the same way. PrintSummary closes
 * the text with the not-tried lines and the counts.
 */
#include "validation_report.h"

#include <cstdio>

namespace svhost {

size_t ValidationRun::Failed() const {
  size_t failed = 0;
  for (const CheckResult& r : results) failed += r.passed ? 0 : 1;
  return failed;
}

const CheckResult* ValidationRun::SameCauseAs(const CheckResult& result) const {
  if (result.passed) return nullptr;
  for (const CheckResult& r : results) {
    // Stops at result's own slot, so only earlier checks count and a failure never matches itself.
    if (&r == &result) return nullptr;
    // Reasons are compared as whole strings, so two failures that differ only in a frame number
    // stay separate.
    if (!r.passed && r.reason == result.reason) return &r;
  }
  return nullptr;
}

void PrintCheckResult(std::ostream& out, const ValidationRun& run, const CheckResult& r) {
  char head[96];
  // Fixed widths line up the columns: 10 characters for the name and 20 for the seed. snprintf
  // cuts off anything past 95 characters of the head.
  std::snprintf(head, sizeof head, "%s %-10s seed %-20llu %6.2f s  ", r.passed ? "PASS" : "FAIL", r.name.c_str(),
                static_cast<unsigned long long>(r.seed), r.seconds);
  // A repeated failure prints only this line, with no trace, values or replay line.
  if (const CheckResult* same = run.SameCauseAs(r)) {
    out << head << "the same failure as " << same->name << " (above)\n";
    return;
  }
  out << head << r.reason << "\n";
  if (r.passed) return;
  if (!r.lastCalls.empty()) {
    out << "     last host calls:\n";
    for (const std::string& line : r.lastCalls) out << "       " << line << "\n";
  }
  if (!r.values.empty()) {
    out << "     values in force:\n";
    for (const std::string& line : r.values) out << "       " << line << "\n";
  }
  // The replay line repeats the run's seed and strictness; run with --only, the check gets the
  // same derived seed.
  out << "     replay: svhost validate " << run.pluginPath << " --seed " << run.seed << " --strictness "
      << run.strictness << " --only " << r.name << "\n";
}

void PrintSummary(std::ostream& out, const ValidationRun& run) {
  if (!run.notTried.empty()) {
    out << "not tried:\n";
    for (const std::string& line : run.notTried) out << "  " << line << "\n";
  }
  out << run.results.size() << " checks, " << run.results.size() - run.Failed() << " passed, " << run.Failed()
      << " failed";
  if (run.skipped > 0) out << ", " << run.skipped << " not run (--fail-fast)";
  out << "\n";
}

namespace {

// The trace's lines are JSON objects: each goes into the report as the
// object it is; a line that does not parse (cut off by a crash) as text.
nlohmann::json TraceLines(const std::vector<std::string>& lines) {
  nlohmann::json out = nlohmann::json::array();
  for (const std::string& line : lines) {
    // With exceptions turned off, parse returns a discarded value for bad JSON instead of
    // throwing.
    nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
    out.push_back(parsed.is_discarded() ? nlohmann::json(line) : std::move(parsed));
  }
  return out;
}

} // namespace

nlohmann::json ValidationReportJson(const ValidationRun& run) {
  nlohmann::json checks = nlohmann::json::array();
  for (const CheckResult& r : run.results) {
    nlohmann::json check = {{"name", r.name},     {"seed", r.seed},       {"passed", r.passed},
                            {"reason", r.reason}, {"seconds", r.seconds}, {"lastCalls", TraceLines(r.lastCalls)},
                            {"values", r.values}};
    // Only folded failures get sameFailureAs; unlike the text report, their reason, trace and
    // values still appear in full.
    if (const CheckResult* same = run.SameCauseAs(r)) check["sameFailureAs"] = same->name;
    checks.push_back(std::move(check));
  }
  return {{"plugin", run.pluginPath}, {"seed", run.seed},      {"strictness", run.strictness}, {"checks", checks},
          {"failed", run.Failed()},   {"notRun", run.skipped}, {"notTried", run.notTried}};
}

} // namespace svhost
