// The analysis through the host: the window the host delivers for a time is
// the one the effect asks for, and the levels equal an independent
// computation on the same samples, bit for bit.
#include <gtest/gtest.h>

#include <sndfile.h>

#include "audio/audio_source.h"
#include "audio/wav_writer.h"
#include "project_fixture.h"
#include "reference_spectrum.h"
#include "spectrum/analyze_spectrum.h"

namespace {

std::vector<int16_t> ReadFrames(const std::string& path, int64_t first, int64_t count) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  std::vector<int16_t> all(size_t(info.frames) * 2);
  sf_readf_short(f, all.data(), info.frames);
  sf_close(f);
  std::vector<int16_t> out(size_t(count) * 2, 0);
  for (int64_t i = 0; i < count; ++i)
    if (first + i >= 0 && first + i < info.frames)
      for (int c = 0; c < 2; ++c) out[size_t(2 * i + c)] = all[size_t(2 * (first + i) + c)];
  return out;
}

} // namespace

TEST(AnalysisThroughHost, LevelsMatchAnIndependentComputation) {
  const std::string file = svtest::ScratchDir() + "/sweep.wav";
  svhost::synth::WriteWav(file, *svhost::synth::Sweep(30.0, 15000.0, 2.0, 0.7), {44100, 2}, 88200,
                          svhost::synth::SampleType::kPcm16);
  svtest::ProjectFixture f;
  auto item = std::make_unique<svhost::Item>();
  item->id = "song";
  item->kind = svhost::Item::Kind::Audio;
  item->path = file;
  item->audio = svhost::AudioSource::Open(file);
  f.host.project().AddLayer(*f.comp, item.get(), "Music", 1);
  f.host.project().items.push_back(std::move(item));
  auto& fx = f.Apply(svtest::WavecrestPlugin());
  f.Set(fx, 1, "Music");
  f.Set(fx, 6, 0.5); // Sub Base
  f.Set(fx, 9, 2.0); // Treble

  struct Case {
    A_long time;
    A_u_long scale;
    int64_t firstFrame, frames; // the window the effect asks for
  } cases[] = {
      {100, 100, 40572, 7056},   // 16 ticks from 8 before
      {2997, 2997, 40789, 6622}, // 450 ticks from 225 before
      {3, 100, -2205, 7056},     // reaching before the source: silence there
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    double levels[32];
    for (double& l : levels) l = 1.0;
    levels[5] = 0.0; // not requested
    PF_Err err = -1;
    f.host.CallInCommand(fx, PF_Cmd_RENDER, [&](PF_InData* in, PF_OutData*, PF_ParamDef** params, PF_LayerDef*) {
      err = wavecrest::AnalyzeSpectrum(in, params, c.time, c.scale, levels);
      return err;
    });
    ASSERT_EQ(err, PF_Err_NONE);

    const auto window = ReadFrames(file, c.firstFrame, c.frames);
    double request[32], expected[32];
    for (int i = 0; i < 32; ++i) request[i] = expected[i] = i == 5 ? 0.0 : 1.0;
    svtest::ReferenceBandLevels(window.data(), window.size() / 2, 3, 0x199A / 65536.0, 1.0, expected);
    svtest::ReferenceZoneWeighting(request, 0.5, 1.0, 1.0, 2.0, expected);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(levels[i], expected[i]) << "band " << i;
    EXPECT_EQ(levels[5], 0.0);
  }
  EXPECT_TRUE(f.host.messages().List().empty());
}
