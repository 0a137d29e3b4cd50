// Sampling a Ripplefold rig of 100 copies through svhost's expression
// engine: 100 copy nulls with 4 expressions and 100 copies with 8 (1,200
// expressions) evaluated with their world matrices at 300 frames, as the
// "sample" action does. The engine is new for each run, so the figure
// includes compiling every text once.
#include <benchmark/benchmark.h>

#include <string>

#include "expr/engine.h"
#include "project_fixture.h"
#include "rig_templates.h"
#include "world/world_transform.h"

namespace {

constexpr int kCopies = 100;
constexpr int kFrames = 300;

struct RigProject : svtest::ProjectFixture {
  RigProject() {
    layer->name = svtest::kRigSource;
    layer->flags.threeD = true;
    layer->transform["position"].keyframes = {{A_Time{0, 30}, {0, 0, 0}}, {A_Time{300, 30}, {1920, 1080, 500}}};
    svhost::EffectInstance& fx = Apply(SV_RIPPLEFOLD_SO);
    const std::pair<int, double> params[] = {{8, 12}, {10, 40}, {13, 3}, {16, 20}, {21, 0.02}, {22, 0.05}};
    for (const auto& [index, value] : params) fx.params[size_t(index)].def.u.fs_d.value = value;
    const svtest::RigTexts texts{svtest::kRepeatDelayGbk, svtest::kTransformDelayGbk};
    for (int k = 1; k <= kCopies; ++k) {
      svhost::Layer* null = host.project().AddLayer(*comp, solid, "Null " + std::to_string(k), 0);
      null->flags.threeD = true;
      null->transform["anchorPoint"].value = {0, 0, 0};
      for (const auto& s : svtest::NullStreams(texts, k)) null->transform[s.stream].expression = s.text;
      svhost::Layer* copy = host.project().AddLayer(*comp, solid, "Copy " + std::to_string(k), 0);
      copy->flags.threeD = true;
      copy->parent = null;
      for (const auto& s : svtest::CopyStreams(texts, k)) copy->transform[s.stream].expression = s.text;
    }
  }
};

void BM_SampleRig(benchmark::State& state) {
  RigProject rig;
  long long evaluations = 0;
  for (auto _ : state) {
    svhost::ExpressionEngine engine;
    for (int f = 0; f < kFrames; ++f) {
      const double t = f / 30.0;
      for (auto& l : rig.comp->layers) {
        benchmark::DoNotOptimize(svhost::EvaluateTransform(engine, *l, t));
        benchmark::DoNotOptimize(svhost::WorldMatrix(engine, *l, t));
      }
    }
    evaluations += engine.Evaluations();
    if (engine.Evaluations() != 1200LL * kFrames)
      state.SkipWithError("not every expression was evaluated once per frame");
  }
  state.counters["evaluations"] = benchmark::Counter(double(evaluations), benchmark::Counter::kAvgIterations);
  state.counters["evaluations/s"] = benchmark::Counter(double(evaluations), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SampleRig)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
