// Loading and sampling a composition whose layers hang from each other in
// one long chain (layer i from layer i - 1), as a scenario file gives it:
// the scenario is read and built, then every layer is sampled at one time,
// as the "sample" action does. The cost grows with the number of layers
// (state.range), not with its square.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "host/host.h"
#include "scenario/scenario.h"
#include "scenario_files.h"

namespace {

std::string ChainScenario(int layers) {
  nlohmann::json doc = {
      {"items", {{{"id", "dot"}, {"solid", {{"width", 4}, {"height", 4}, {"color", {255, 0, 0, 0}}}}}}},
      {"comps", {{{"id", "main"}, {"width", 64}, {"height", 64}, {"layers", nlohmann::json::array()}}}},
      {"actions", {{{"do", "sample"}, {"times", {0}}}}}};
  nlohmann::json& list = doc["comps"][0]["layers"];
  for (int i = 0; i < layers; ++i) {
    nlohmann::json layer = {
        {"name", "L" + std::to_string(i)}, {"source", "dot"}, {"transform", {{"position", {1, 0, 0}}}}};
    if (i > 0) layer["parent"] = "L" + std::to_string(i - 1);
    list.push_back(layer);
  }
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "sv_parent_chain_bench";
  std::filesystem::create_directories(dir);
  return svtest::WriteJson((dir / ("chain_" + std::to_string(layers) + ".json")).string(), doc);
}

void BM_LoadAndSampleChain(benchmark::State& state) {
  const std::string file = ChainScenario(int(state.range(0)));
  for (auto _ : state) {
    svhost::Host host;
    svhost::Scenario scenario = svhost::Scenario::Load(file);
    scenario.Build(host);
    svhost::ActionContext ctx{host, scenario.Directory(), scenario.Directory(), nullptr, nullptr};
    scenario.Run(ctx);
    if (host.project().samples.size() != size_t(state.range(0))) state.SkipWithError("not every layer was sampled");
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadAndSampleChain)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
