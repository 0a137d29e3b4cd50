// Sampling a Ripplefold rig through svhost's expression engine: 50, 200 or 500
// copy nulls with 4 expressions and as many copies with 8 (600 to 6,000
// expressions) evaluated with their world matrices at 300 frames, as the
// "sample" action does. The engine is new for each run, so the figure
// includes compiling every text once. Reports evaluations a second, the
// engine heap's peak and the process's peak resident memory.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <string>

#include "expr/engine.h"
#include "project_fixture.h"
#include "rig_templates.h"
#include "world/world_transform.h"

namespace {

constexpr int kFrames = 300;

struct RigProject : svtest::ProjectFixture {
  explicit RigProject(int copies) {
    layer->name = svtest::kRigSource;
    layer->flags.threeD = true;
    layer->transform["position"].keyframes = {{A_Time{0, 30}, {0, 0, 0}}, {A_Time{300, 30}, {1920, 1080, 500}}};
    svhost::EffectInstance& fx = Apply(SV_RIPPLEFOLD_SO);
    const std::pair<int, double> params[] = {{8, 12}, {10, 40}, {13, 3}, {16, 20}, {21, 0.02}, {22, 0.05}};
    for (const auto& [index, value] : params) fx.params[size_t(index)].def.u.fs_d.value = value;
    const svtest::RigTexts texts{svtest::kRepeatDelayGbk, svtest::kTransformDelayGbk};
    for (int k = 1; k <= copies; ++k) {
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

double PeakResidentMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

void BM_SampleRig(benchmark::State& state) {
  const int copies = int(state.range(0));
  RigProject rig(copies);
  long long evaluations = 0;
  double heap_mb = 0;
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
    heap_mb = std::max(heap_mb, double(engine.PeakHeapBytes()) / (1 << 20));
    // Every expression at least once a frame (a chain deeper than the
    // engine's own stack reruns the few evaluations that waited for its deep
    // end), and none disabled.
    if (engine.Evaluations() < 12LL * copies * kFrames || engine.Disabled() != 0) {
      const std::string why = "evaluated " + std::to_string(engine.Evaluations()) + " expressions (" +
                              std::to_string(engine.Disabled()) + " disabled), not " +
                              std::to_string(12LL * copies * kFrames) + " (each once a frame)";
      state.SkipWithError(why.c_str());
    }
  }
  state.counters["evaluations"] = benchmark::Counter(double(evaluations), benchmark::Counter::kAvgIterations);
  state.counters["evaluations/s"] = benchmark::Counter(double(evaluations), benchmark::Counter::kIsRate);
  state.counters["engine_heap_MB"] = heap_mb;
  state.counters["peak_rss_MB"] = PeakResidentMb();
}
BENCHMARK(BM_SampleRig)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
