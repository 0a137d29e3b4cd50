// Scenario files: a project to build and the actions to perform on it.
//
// Loading validates everything first (keys, values, plug-ins, parameter
// values, the actions' targets): any error names the file, the key path and
// the value, and no action runs.
#pragma once

#include <csignal>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace svhost {

class Host;
class RunFiles;

// A problem at a key path of a scenario ("comps[0].layers[1].offset").
struct ScenarioError : std::runtime_error {
  ScenarioError(const std::string& path, const std::string& message, const nlohmann::json& value = nullptr);
};

struct ActionContext {
  Host& host;
  std::string scenarioDir;         // relative paths in the scenario start here
  std::string outDir;              // where images and project.json go
  const RunFiles* files = nullptr; // the run's inputs and outputs, when known
  // Set (by a signal handler) to stop before the next action.
  const volatile std::sig_atomic_t* interrupted = nullptr;
  size_t actionsDone = 0; // counted by Scenario::Run

  // Told the kind of each action ("apply", "video") as it starts.
  std::function<void(const std::string& kind)> onAction = nullptr;
  // The files the actions wrote, in the order first written.
  std::vector<std::string> written = {};

  // Refuses an image path that is one of the run's inputs or outputs.
  void CheckImage(const std::string& path) const;
  // Notes a file an action has written (once, however often it is written).
  void Wrote(const std::string& path);
};

// Thrown by Scenario::Run when `interrupted` was set.
struct InterruptedError : std::runtime_error {
  InterruptedError() : std::runtime_error("interrupted") {}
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

  // The files the scenario names to read (audio and image items, plug-ins), each
  // with what it is, resolved against the scenario's folder, so that outputs
  // can be kept off them before anything runs.
  std::vector<std::pair<std::string, std::string>> InputFiles() const;

  const std::string& file() const { return file_; }
  std::string Directory() const;

 private:
  std::string file_;
  nlohmann::json doc_;
  std::vector<ActionRun> actions_;
};

} // namespace svhost
