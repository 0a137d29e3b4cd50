// A whole keyframe run through svhost in process: one minute of music at 30
// keyframes per second (1800 keyframes, one audio checkout each) with one
// and with three active ranges, beside the analysis alone over the same 1800
// windows with the same band request. The difference between the two is what
// the host and the run's bookkeeping cost around the filters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "audio/audio_source.h"
#include "audio/synth.h"
#include "audio/wav_writer.h"
#include "keyframes/run_settings.h"
#include "keyframes/write_keyframes.h"
#include "param_ids.h"
#include "project_fixture.h"

namespace {

using wavecrest::RangeParam;

constexpr double kSeconds = 60.0;
constexpr double kKeyframesPerSecond = 30.0;

const std::string& MusicFile() {
  static const std::string path = [] {
    const auto dir = std::filesystem::temp_directory_path() / "svbench";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "keyframe_run_music.wav").string();
    svhost::synth::WriteWav(file, *svhost::synth::MusicLoop(120.0, 0.8), {44100, 2}, int64_t(kSeconds * 44100),
                            svhost::synth::SampleType::kPcm16);
    return file;
  }();
  return path;
}

// The project: a Wavecrest instance on a solid listening to a one-minute
// music layer, keyframes at 30 a second over a one-minute work area.
struct RunProject : svtest::ProjectFixture {
  explicit RunProject(int active_ranges) {
    comp->duration = svhost::SecondsToTime(kSeconds + 10.0, 30);
    comp->workAreaStart = {0, 30};
    comp->workAreaDuration = svhost::SecondsToTime(kSeconds, 30);
    auto item = std::make_unique<svhost::Item>();
    item->id = "song";
    item->kind = svhost::Item::Kind::Audio;
    item->path = MusicFile();
    item->audio = svhost::AudioSource::Open(item->path);
    host.project().AddLayer(*comp, item.get(), "Music", 1);
    host.project().items.push_back(std::move(item));
    fx = &Apply(SV_WAVECREST_SO);
    Set(*fx, wavecrest::kAudioLayer, "Music");
    Set(*fx, wavecrest::kUseCompFps, 0);
    Set(*fx, wavecrest::kKeyframesPerSecond, kKeyframesPerSecond);
    for (int r = 0; r < wavecrest::kRangeCount; ++r) {
      Set(*fx, RangeParam(r, wavecrest::kRange1Active), r < active_ranges ? 1 : 0);
      Set(*fx, RangeParam(r, wavecrest::kRange1Falloff), wavecrest::kFalloffExponential);
    }
  }

  void ClearOutputs() {
    for (int r = 0; r < wavecrest::kRangeCount; ++r)
      fx->params[size_t(RangeParam(r, wavecrest::kRange1Output))].keyframes.clear();
  }

  svhost::EffectInstance* fx = nullptr;
};

void BM_WholeRun(benchmark::State& state) {
  RunProject project(int(state.range(0)));
  size_t keyframes = 0;
  for (auto _ : state) {
    project.ClearOutputs();
    project.host.CallInCommand(*project.fx, PF_Cmd_EVENT,
                               [](PF_InData* in, PF_OutData* out, PF_ParamDef** params, PF_LayerDef*) {
                                 return wavecrest::WriteKeyframes(in, out, params);
                               });
    keyframes = project.fx->params[size_t(wavecrest::kRange1Output)].keyframes.size();
  }
  if (keyframes != size_t(kSeconds * kKeyframesPerSecond)) state.SkipWithError("the run did not write 1800 keyframes");
  if (!project.host.messages().List().empty()) state.SkipWithError(project.host.messages().List()[0].c_str());
  state.counters["keyframes"] = double(keyframes);
}

// The same windows and band request, analysed one after the other inside a
// command, with nothing else around them.
void BM_AnalysisAlone(benchmark::State& state) {
  RunProject project(int(state.range(0)));
  int windows = 0;
  for (auto _ : state) {
    project.host.CallInCommand(
        *project.fx, PF_Cmd_EVENT, [&](PF_InData* in, PF_OutData*, PF_ParamDef** params, PF_LayerDef*) {
          const auto s = wavecrest::ReadRunSettings(params, in->time_scale, in->time_step, in->width, in->height);
          const A_long end = A_long(kSeconds * s.ticksPerSecond);
          windows = 0;
          for (A_long t = 0; t < end; t += s.step, ++windows) {
            double levels[wavecrest::kBandCount];
            std::copy(std::begin(s.requestMask), std::end(s.requestMask), levels);
            wavecrest::AnalyzeSpectrum(in, params, t, A_u_long(s.ticksPerSecond), levels);
            benchmark::DoNotOptimize(levels);
          }
          return PF_Err_NONE;
        });
  }
  state.counters["windows"] = windows;
}

BENCHMARK(BM_WholeRun)->ArgName("ranges")->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AnalysisAlone)->ArgName("ranges")->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
