#include "validate_command.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "check.h"
#include "check_runner.h"
#include "output/output_file.h"
#include "output/run_files.h"
#include "validation_report.h"

namespace svhost {

namespace {

struct ValidateOptions {
  std::string plugin;
  uint64_t seed = kDefaultValidationSeed;
  int strictness = 5;
  std::vector<std::string> only;
  std::string json;
};

std::string CheckNames() {
  std::string names;
  for (const CheckDef& c : ValidationChecks()) names += (names.empty() ? "" : ", ") + std::string(c.name);
  return names;
}

// The checks to run, in their usual order; throws naming an unknown name.
std::vector<const CheckDef*> ChosenChecks(const std::vector<std::string>& only) {
  for (const std::string& name : only) {
    const auto& all = ValidationChecks();
    if (std::none_of(all.begin(), all.end(), [&](const CheckDef& c) { return name == c.name; }))
      throw std::runtime_error("--only " + name + ": no such check (the checks are " + CheckNames() + ")");
  }
  std::vector<const CheckDef*> chosen;
  for (const CheckDef& c : ValidationChecks())
    if (only.empty() || std::find(only.begin(), only.end(), c.name) != only.end()) chosen.push_back(&c);
  return chosen;
}

int Validate(const ValidateOptions& options) {
  ValidationRun run{options.plugin, options.seed, options.strictness, {}};
  std::vector<const CheckDef*> checks;
  try {
    checks = ChosenChecks(options.only);
    RunFiles files;
    files.AddInput(options.plugin, "the plug-in");
    if (!options.json.empty()) files.ClaimOutput(options.json, "the report");
  } catch (const std::exception& e) {
    std::cerr << "svhost: " << e.what() << "\n";
    return 2;
  }
  std::cout << "validating " << options.plugin << " (seed " << options.seed << ", strictness " << options.strictness
            << ")\n";
  for (const CheckDef* check : checks) {
    const CheckInput input{options.plugin, CheckSeed(options.seed, check->name), options.strictness, ""};
    try {
      run.results.push_back(RunCheckIsolated(*check, input, RunLimits{}));
    } catch (const std::exception& e) {
      std::cerr << "svhost: " << check->name << ": " << e.what() << "\n";
      return 2;
    }
    PrintCheckResult(std::cout, run, run.results.back());
    std::cout.flush();
  }
  PrintSummary(std::cout, run);
  if (!options.json.empty()) {
    try {
      WriteOutputFile(options.json,
                      ValidationReportJson(run).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    } catch (const std::exception& e) {
      std::cerr << "svhost: " << e.what() << "\n";
      return 2;
    }
  }
  return run.Failed() == 0 ? 0 : 1;
}

} // namespace

void AddValidateCommand(CLI::App& app, int* exit_code) {
  auto options = std::make_shared<ValidateOptions>();
  auto* cmd =
      app.add_subcommand("validate", "put an effect plug-in through the host's checks, each in its own process");
  cmd->add_option("plugin", options->plugin, "the plug-in library (.so)")->required()->check(CLI::ExistingFile);
  cmd->add_option("--seed", options->seed, "the run's seed; each check derives its own from it and its name");
  cmd->add_option("--strictness", options->strictness, "how many rounds and random cases, 1 to 10 (default 5)")
      ->check(CLI::Range(1, 10));
  cmd->add_option("--only", options->only, "run only this check (repeatable): " + CheckNames());
  cmd->add_option("--json", options->json, "also write the report as JSON to FILE");
  cmd->callback([options, exit_code] { *exit_code = Validate(*options); });
}

} // namespace svhost
