// Scenario files: a project to build and the actions to perform on it.
//
// Loading validates everything first (keys, values, plug-ins, parameter
// values, the actions' targets): any error names the file, the key path and
// the value, and no action runs.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace svhost {

class Host;

// A problem at a key path of a scenario ("comps[0].layers[1].offset").
struct ScenarioError : std::runtime_error {
  ScenarioError(const std::string& path, const std::string& message, const nlohmann::json& value = nullptr);
};

struct ActionContext {
  Host& host;
  std::string scenarioDir; // relative paths in the scenario start here
  std::string outDir;      // where images and project.json go
};

// A validated action, ready to run. Running throws std::runtime_error on failure.
using ActionRun = std::function<void(ActionContext&)>;

class Scenario {
 public:
  // Reads and checks the file's shape. Throws std::runtime_error naming the file.
  static Scenario Load(const std::string& file);

  // Builds the project in `host` (items, compositions, layers, effects with
  // their parameter values) and validates the actions. Throws
  // std::runtime_error naming the file; nothing has run then.
  void Build(Host& host);

  // Performs the actions in order.
  void Run(ActionContext& ctx);

  const std::string& file() const { return file_; }
  std::string Directory() const;

 private:
  std::string file_;
  nlohmann::json doc_;
  std::vector<ActionRun> actions_;
};

} // namespace svhost
