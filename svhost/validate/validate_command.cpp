/*
 * Parses the validate subcommand and drives one run. It resolves the checks named by --only and
 * reads the plug-in's declared out flags from its PiPL to fill the report's not-tried lines. It
 * then runs each check in its own child process through RunCheckIsolated and prints each result as
 * it arrives. PrintSummary closes the run, followed by the JSON report when --json is given. The
 * exit code is 2 for bad input or a runner error, 1 when a check failed, and 0 otherwise.
 */
#include "validate_command.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "check.h"
#include "check_runner.h"
#include "coverage.h"
#include "pipl/pipl.h"
#include "output/output_file.h"
#include "output/run_files.h"
#include "validation_report.h"

namespace svhost {

namespace {

// Filled by CLI11 from the command line; timeout defaults to RunLimits' own limit, so both share
// one default.
struct ValidateOptions {
  std::string plugin;
  uint64_t seed = kDefaultValidationSeed;
  int strictness = 5;
  std::vector<std::string> only;
  std::string json;
  double timeout = RunLimits{}.secondsPerCheck;
  bool failFast = false;
};

// The line shown every few seconds while a check runs, on standard error
// (standard output holds the report).
void ShowWaiting(const std::string& check, double seconds, const std::string& step) {
  std::cerr << "  " << check << ": still running after " << int(seconds) << " s" << (step.empty() ? "" : ", " + step)
            << "\n";
}

// Comma-separated names in ValidationChecks order, for help text and error messages.
std::string CheckNames() {
  std::string names;
  for (const CheckDef& c : ValidationChecks()) names += (names.empty() ? "" : ", ") + std::string(c.name);
  return names;
}

// The checks to run, in their usual order; throws naming an unknown name.
std::vector<const CheckDef*> ChosenChecks(const std::vector<std::string>& only) {
  // Every name is checked before any is chosen, so one unknown name stops the run before a check
  // starts.
  for (const std::string& name : only) {
    const auto& all = ValidationChecks();
    if (std::none_of(all.begin(), all.end(), [&](const CheckDef& c) { return name == c.name; }))
      throw std::runtime_error("--only " + name + ": no such check (the checks are " + CheckNames() + ")");
  }
  std::vector<const CheckDef*> chosen;
  // The order comes from ValidationChecks, not from --only, and a name given twice still runs
  // once.
  for (const CheckDef& c : ValidationChecks())
    if (only.empty() || std::find(only.begin(), only.end(), c.name) != only.end()) chosen.push_back(&c);
  return chosen;
}

int Validate(const ValidateOptions& options) {
  ValidationRun run{options.plugin, options.seed, options.strictness, {}, 0, {}};
  std::vector<const CheckDef*> checks;
  // A failure in this block counts as bad input and returns 2 before anything runs.
  try {
    checks = ChosenChecks(options.only);
    RunFiles files;
    files.AddInput(options.plugin, "the plug-in");
    if (!options.json.empty()) files.ClaimOutput(options.json, "the report");
  } catch (const std::exception& e) {
    std::cerr << "svhost: " << e.what() << "\n";
    return 2;
  }
  // Read here from the file alone; no plug-in code runs in this process.
  try {
    // A PiPL without eGLO gives 0 and so no flag lines; the never-tried lines are added either
    // way.
    run.notTried = DeclaredNotTried(ReadPluginPipl(options.plugin).Number("eGLO").value_or(0));
  } catch (const std::exception&) {
    // The scan check reports an unreadable PiPL.
  }
  for (const std::string& line : NeverTried()) run.notTried.push_back(line);
  std::cout << "validating " << options.plugin << " (seed " << options.seed << ", strictness " << options.strictness
            << ")\n";
  for (const CheckDef* check : checks) {
    // The seed is derived from the run's seed and the check's name, so the replay line's --only
    // run gives the check the same seed.
    const CheckInput input{options.plugin, CheckSeed(options.seed, check->name), options.strictness, ""};
    RunLimits limits;
    limits.secondsPerCheck = options.timeout;
    const std::string name = check->name;
    // Captures the name by value, so the callback keeps its own copy while the child runs.
    limits.waiting = [name](double seconds, const std::string& step) { ShowWaiting(name, seconds, step); };
    try {
      run.results.push_back(RunCheckIsolated(*check, input, limits));
    } catch (const std::exception& e) {
      std::cerr << "svhost: " << check->name << ": " << e.what() << "\n";
      return 2;
    }
    PrintCheckResult(std::cout, run, run.results.back());
    // Flushed so each result line shows before the next check's child starts.
    std::cout.flush();
    if (options.failFast && !run.results.back().passed) {
      // With --fail-fast, the checks left after this one count as skipped: 7 chosen and 3 run
      // leave 4.
      run.skipped = checks.size() - run.results.size();
      break;
    }
  }
  PrintSummary(std::cout, run);
  if (!options.json.empty()) {
    try {
      // The replace handler writes invalid UTF-8 in reasons or trace lines as replacement
      // characters instead of throwing.
      WriteOutputFile(options.json,
                      ValidationReportJson(run).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    } catch (const std::exception& e) {
      std::cerr << "svhost: " << e.what() << "\n";
      return 2;
    }
  }
  // A report write error has already returned 2 above; otherwise any failed check gives 1.
  return run.Failed() == 0 ? 0 : 1;
}

} // namespace

void AddValidateCommand(CLI::App& app, int* exit_code) {
  // Shared, so the callback still owns the options when it runs after this function returns.
  auto options = std::make_shared<ValidateOptions>();
  auto* cmd =
      app.add_subcommand("validate", "put an effect plug-in through the host's checks, each in its own process");
  cmd->add_option("plugin", options->plugin, "the plug-in library (.so)")->required()->check(CLI::ExistingFile);
  cmd->add_option("--seed", options->seed, "the run's seed; each check derives its own from it and its name");
  cmd->add_option("--strictness", options->strictness, "how many rounds and random cases, 1 to 10 (default 5)")
      ->check(CLI::Range(1, 10));
  cmd->add_option("--only", options->only, "run only this check (repeatable): " + CheckNames());
  cmd->add_option("--json", options->json, "also write the report as JSON to FILE");
  // --timeout is limited to between 0.1 seconds and one day.
  cmd->add_option("--timeout", options->timeout,
                  "seconds a check may take before it counts as hung (default " +
                      std::to_string(int(RunLimits{}.secondsPerCheck)) + ")")
      ->check(CLI::Range(0.1, 86400.0));
  cmd->add_flag("--fail-fast", options->failFast, "stop at the first check that fails");
  cmd->callback([options, exit_code] { *exit_code = Validate(*options); });
}

} // namespace svhost
