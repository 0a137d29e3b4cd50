// A Wavecrest instance on a 1920 × 1080 solid, with its keyframe run reached
// through the host as the Apply button reaches it, an optional "Music" layer
// of generated sound, and the call trace of the run.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_source.h"
#include "audio/synth.h"
#include "audio/wav_writer.h"
#include "keyframes/write_keyframes.h"
#include "param_ids.h"
#include "project_fixture.h"

namespace svtest {

class KeyframeRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ScratchDir();
    svhost::HostOptions options;
    options.tracePath = dir_ + "/trace.jsonl";
    project_ = std::make_unique<ProjectFixture>(options);
    fx_ = &project_->Apply(WavecrestPlugin());
    host().messages().Clear();
  }

  svhost::Host& host() { return project_->host; }
  svhost::Comp& comp() { return *project_->comp; }
  svhost::Layer& layer() { return *project_->layer; }
  svhost::EffectInstance& fx() { return *fx_; }

  // Sets a parameter as a user would in the effect panel.
  void Set(int index, const nlohmann::json& value) { project_->Set(*fx_, index, value); }

  // Keyframes per second instead of the composition's rate.
  void UseKeyframeRate(double per_second) {
    Set(wavecrest::kUseCompFps, 0);
    Set(wavecrest::kKeyframesPerSecond, per_second);
  }

  void SetWorkArea(A_long start, A_long duration) {
    comp().workAreaStart = {start, A_u_long(comp().rate.num)};
    comp().workAreaDuration = {duration, A_u_long(comp().rate.num)};
  }

  // A "Music" layer playing the interleaved stereo samples (44.1 kHz, full
  // scale 1.0), chosen as the Audio Layer.
  void AddMusic(const std::vector<float>& samples) {
    const std::string file = dir_ + "/music.wav";
    svhost::synth::WriteWav(file, samples, {44100, 2}, svhost::synth::SampleType::kPcm16);
    auto item = std::make_unique<svhost::Item>();
    item->id = "song";
    item->kind = svhost::Item::Kind::Audio;
    item->path = file;
    item->audio = svhost::AudioSource::Open(file);
    host().project().AddLayer(comp(), item.get(), "Music", 1);
    host().project().items.push_back(std::move(item));
    Set(wavecrest::kAudioLayer, "Music");
  }

  // Full-scale white noise for `loud_seconds`, then silence up to `seconds`.
  static std::vector<float> NoiseThenSilence(double loud_seconds, double seconds) {
    auto samples = svhost::synth::RenderFrames(*svhost::synth::Noise(11, 1.0), {44100, 2}, int64_t(seconds * 44100));
    for (size_t i = size_t(loud_seconds * 44100) * 2; i < samples.size(); ++i) samples[i] = 0.0f;
    return samples;
  }

  // Runs WriteKeyframes inside an event command of the instance; the trace
  // marks where the run starts. A missing suite is thrown by the run and
  // answered as the entry point answers it: as the error it carries.
  PF_Err Run() {
    traceStart_ = TraceLines().size();
    PF_Err result = -1;
    host().CallInCommand(*fx_, PF_Cmd_EVENT, [&](PF_InData* in, PF_OutData* out, PF_ParamDef** params, PF_LayerDef*) {
      try {
        result = wavecrest::WriteKeyframes(in, out, params);
      } catch (PF_Err err) {
        result = err;
      }
      return PF_Err_NONE;
    });
    return result;
  }

  // The trace lines of the last run.
  std::vector<nlohmann::json> RunTrace() const {
    auto all = TraceLines();
    return {all.begin() + long(traceStart_), all.end()};
  }

  // The run's calls of one function, in order.
  std::vector<nlohmann::json> Calls(const std::string& fn) const {
    std::vector<nlohmann::json> out;
    for (const auto& line : RunTrace())
      if (line["fn"] == fn) out.push_back(line);
    return out;
  }

  const std::vector<svhost::Keyframe>& Keys(int index) { return fx_->params.at(size_t(index)).keyframes; }

  // The keyframe values of a parameter, in time order.
  std::vector<double> Values(int index) {
    std::vector<double> v;
    for (const auto& k : Keys(index)) v.push_back(k.value.at(0));
    return v;
  }

 private:
  std::vector<nlohmann::json> TraceLines() const {
    std::vector<nlohmann::json> lines;
    std::ifstream in(dir_ + "/trace.jsonl");
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }

  std::string dir_;
  std::unique_ptr<ProjectFixture> project_;
  svhost::EffectInstance* fx_ = nullptr;
  size_t traceStart_ = 0;
};

} // namespace svtest
