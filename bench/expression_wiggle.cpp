// Sampling a wiggle- and valueAtTime-heavy scene through svhost's expression
// engine: a keyframed lead layer and N echo layers above it, each following
// the layer below it 0.05 s late with wiggles of its own (position, rotation,
// scale) and an opacity that reads its own value 0.2 s earlier, evaluated at
// 300 frames as the "sample" action does. Every echo reads the layer below at
// another time, so a frame evaluates about N * N / 2 streams. The engine is
// new for each run. bench/expression_wiggle_node.js is the reference in node.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "expr/engine.h"
#include "project_fixture.h"
#include "world/world_transform.h"

namespace {

constexpr int kFrames = 300;

// The echoes' expressions, by stream (the same texts as the node reference).
const struct {
  const char* stream;
  const char* text;
} kEchoStreams[] = {
    {"position", "p = thisComp.layer(index + 1).position.valueAtTime(time - 0.05);\np + wiggle(3, 40) - value"},
    {"rotationZ", "thisComp.layer(index + 1).rotation.valueAtTime(time - 0.05) + wiggle(1, 10, 3, 0.5) - value"},
    {"scale", "s = wiggle(2, 10);\n[s[0], s[0]]"},
    {"opacity", "50 + 50 * Math.sin(time * 4 + index) * (valueAtTime(time - 0.2) / 100)"},
};

struct WiggleScene : svtest::ProjectFixture {
  explicit WiggleScene(int echoes) {
    layer->name = "Lead";
    layer->transform["position"].keyframes = {{A_Time{0, 30}, {100, 100, 0}}, {A_Time{300, 30}, {1800, 900, 0}}};
    layer->transform["rotationZ"].keyframes = {{A_Time{0, 30}, {0}}, {A_Time{300, 30}, {720}}};
    for (int k = 1; k <= echoes; ++k) {
      svhost::Layer* echo = host.project().AddLayer(*comp, solid, "Echo " + std::to_string(k), 0);
      for (const auto& s : kEchoStreams) echo->transform[s.stream].expression = s.text;
    }
  }
};

void BM_SampleWiggleScene(benchmark::State& state) {
  const int echoes = int(state.range(0));
  WiggleScene scene(echoes);
  long long evaluations = 0;
  for (auto _ : state) {
    svhost::ExpressionEngine engine;
    std::string disabled;
    engine.OnDisabled([&](const std::string& e) {
      if (disabled.empty()) disabled = e;
    });
    for (int f = 0; f < kFrames; ++f) {
      const double t = f / 30.0;
      for (auto& l : scene.comp->layers) {
        benchmark::DoNotOptimize(svhost::EvaluateTransform(engine, *l, t));
        benchmark::DoNotOptimize(svhost::WorldMatrix(engine, *l, t));
      }
    }
    evaluations += engine.Evaluations();
    if (!disabled.empty()) state.SkipWithError(("disabled: " + disabled).c_str());
  }
  state.counters["evaluations"] = benchmark::Counter(double(evaluations), benchmark::Counter::kAvgIterations);
  state.counters["evaluations/s"] = benchmark::Counter(double(evaluations), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SampleWiggleScene)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
