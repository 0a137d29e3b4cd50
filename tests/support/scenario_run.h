// Runs a scenario given as JSON in-process, as `svhost run` does, and keeps
// the host for the test to look into.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/host.h"
#include "scenario/scenario.h"
#include "scenario_files.h"
#include "test_paths.h"
#include "windows_twin.h"

namespace svtest {

struct ScenarioRun {
  std::unique_ptr<svhost::Host> host;
  std::string outDir;
  std::string error; // what stopped the scenario, "" when every action ran

  const std::vector<std::string>& Messages() const { return host->messages().List(); }
  std::string OutFile(const std::string& name) const { return (std::filesystem::path(outDir) / name).string(); }
};

// Writes `doc` as scenario.json into `dir` (a fresh scratch folder when
// empty), builds and runs it with an emptied output folder "out" beside it.
// With `keep_trace` the host keeps its trace lines in memory (trace().Kept()).
inline ScenarioRun RunScenario(const nlohmann::json& doc, const std::string& folder = "", bool keep_trace = false) {
  const std::filesystem::path dir = folder.empty() ? ScratchDir() : folder;
  const std::string file = WriteJson((dir / "scenario.json").string(), doc);
  ScenarioRun run;
  run.outDir = (dir / "out").string();
  std::filesystem::remove_all(run.outDir);
  std::filesystem::create_directories(run.outDir);
  ExpectSameThroughWindowsPlugins(file);
  run.host = std::make_unique<svhost::Host>();
  if (keep_trace) run.host->trace().KeepInMemory();
  try {
    svhost::Scenario scenario = svhost::Scenario::Load(file);
    scenario.Build(*run.host);
    svhost::ActionContext ctx{*run.host, scenario.Directory(), run.outDir};
    scenario.Run(ctx);
  } catch (const std::exception& e) {
    run.error = e.what();
  }
  return run;
}

} // namespace svtest
