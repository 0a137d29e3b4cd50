// An effect's audio request answered from a layer's sound: the window through
// both layers' offsets, silence outside the source, resampling, pass-through.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>

#include "audio/audio_source.h"
#include "audio/wav_writer.h"
#include "project_fixture.h"

namespace {

using svhost::synth::Format;

// The sample rate as an unsigned 16.16 fixed-point value: the upper half, 0xAC44, is 44100 and the
// fraction is zero.
constexpr PF_UFixed kRate44100 = 0xAC440000;

// Reads every frame as frame-interleaved 16-bit samples, frames × channels of them, to give the
// reference the delivered audio is compared against sample by sample.
std::vector<int16_t> ReadWholeFile(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  std::vector<int16_t> samples(size_t(info.frames) * size_t(info.channels));
  sf_readf_short(f, samples.data(), info.frames);
  sf_close(f);
  return samples;
}

// Builds on the project fixture's composition, its effect layer `layer` and its host, adding a
// sound layer below and an effect whose first parameter names it.
struct AudioProject : svtest::ProjectFixture {
  // A "Music" layer with the given file, and a Wavecrest instance listening to it.
  AudioProject(const std::string& file, A_Time music_offset, A_Time viz_offset) {
    // The layer is added with a raw pointer to the item before the item is moved into the
    // project's list; moving the unique_ptr does not move the item, so the layer's pointer stays
    // valid and the project owns the item.
    auto item = std::make_unique<svhost::Item>();
    item->id = "song";
    item->kind = svhost::Item::Kind::Audio;
    item->path = file;
    item->audio = svhost::AudioSource::Open(file);
    music = host.project().AddLayer(*comp, item.get(), "Music", 1);
    host.project().items.push_back(std::move(item));
    // The music offset and the effect layer's offset both shift which source frames a request
    // reaches (see the formula in the first test).
    music->offset = music_offset;
    layer->offset = viz_offset;
    fx = &Apply(svtest::WavecrestPlugin());
    // Parameter 1 now points at the "Music" layer; every checkout below asks for parameter 1.
    Set(*fx, 1, "Music");
  }

  // `checkout` is the error from checking out, `gotAudio` whether a handle came back, and `frames`
  // and `samples` what get_audio_data delivered, two samples a frame.
  struct Result {
    PF_Err checkout = 0;
    bool gotAudio = false;
    A_long frames = 0;
    std::vector<int16_t> samples;
  };

  // Checks audio out as Wavecrest does: 16-bit signed stereo at 44.1 kHz.
  Result Request(A_long start, A_long duration, A_u_long scale, bool check_in = true) {
    // Start and duration are in ticks of `scale`, so start 100 at scale 100 asks for audio from 1
    // s.
    Result r;
    host.CallInCommand(*fx, PF_Cmd_EVENT, [&](PF_InData* in, PF_OutData*, PF_ParamDef**, PF_LayerDef*) {
      PF_LayerAudio audio = nullptr;
      r.checkout =
          in->inter.checkout_layer_audio(in->effect_ref, 1, start, duration, scale, kRate44100, 2, 2, 1, &audio);
      r.gotAudio = audio != nullptr;
      // With no handle the callback ends here, leaving `frames` 0 and `samples` empty; the
      // no-sound test depends on this.
      if (!audio) return PF_Err_NONE;
      PF_SndSamplePtr data = nullptr;
      in->inter.get_audio_data(in->effect_ref, audio, &data, &r.frames, nullptr, nullptr, nullptr, nullptr);
      const int16_t* s = static_cast<const int16_t*>(data);
      // The samples are copied before the check-in below, since the buffer belongs to the
      // checkout; with `check_in` false the checkout stays open so the host's leak report can be
      // tested.
      r.samples.assign(s, s + 2 * r.frames);
      if (check_in) in->inter.checkin_layer_audio(in->effect_ref, audio);
      return PF_Err_NONE;
    });
    return r;
  }

  svhost::Layer* music = nullptr;
  svhost::EffectInstance* fx = nullptr;
};

// Two seconds (rate × 2 frames) of 16-bit stereo noise; the rate is in the file name so files at
// different rates do not overwrite each other.
std::string NoiseFile(const std::string& dir, int rate) {
  const std::string path = dir + "/noise_" + std::to_string(rate) + ".wav";
  auto noise = svhost::synth::Noise(7, 0.8);
  svhost::synth::WriteWav(path, *noise, Format{rate, 2}, rate * 2, svhost::synth::SampleType::kPcm16);
  return path;
}

} // namespace

// Traces: "effect layer later" has the effect layer at 15/30 = 0.5 s, so p = 0.5 × 44100 = 22050,
// and 450/2997 s is 6621.6 frames, delivered as 6622; "past the end" starts at 1.9 × 44100 =
// 83790, so with 88200 source frames the last 2646 of its 7056 frames are silence.
TEST(LayerAudio, WindowFollowsBothOffsetsAndPadsWithSilence) {
  const std::string file = NoiseFile(svtest::ScratchDir(), 44100);
  const std::vector<int16_t> source = ReadWholeFile(file);
  struct Case {
    const char* name;
    A_Time musicOffset, vizOffset;
    A_long start, duration;
    A_u_long scale;
    int64_t firstFrame; // expected source frame of the first delivered frame
    A_long frames;
  } cases[] = {
      // p = (start/scale + viz offset - music offset) x 44100, first = floor(p + 0.5)
      {"same start", {0, 30}, {0, 30}, 100, 16, 100, 44100, 7056},
      {"effect layer later", {0, 30}, {15, 30}, 0, 450, 2997, 22050, 6622},
      {"audio layer later", {30, 30}, {0, 30}, 50, 16, 100, -22050, 7056},
      {"before the source", {0, 30}, {0, 30}, -8, 16, 100, -3528, 7056},
      {"past the end", {0, 30}, {0, 30}, 190, 16, 100, 83790, 7056},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AudioProject p(file, c.musicOffset, c.vizOffset);
    auto r = p.Request(c.start, c.duration, c.scale);
    ASSERT_EQ(r.checkout, PF_Err_NONE);
    ASSERT_TRUE(r.gotAudio);
    ASSERT_EQ(r.frames, c.frames);
    for (A_long f = 0; f < r.frames; ++f) {
      const int64_t src = c.firstFrame + f;
      // Frames before 0 or at or past the source's frame count must be zeros; all others must
      // equal the source exactly, which means no resampling at the same rate.
      const bool inside = src >= 0 && src < int64_t(source.size() / 2);
      for (int ch = 0; ch < 2; ++ch) {
        const int16_t expected = inside ? source[size_t(2 * src + ch)] : 0;
        ASSERT_EQ(r.samples[size_t(2 * f + ch)], expected) << "frame " << f << " channel " << ch;
      }
    }
    // No messages means the host found every checkout checked back in.
    EXPECT_TRUE(p.host.messages().List().empty());
  }
}

TEST(LayerAudio, OtherRatesAreResampledToTheRequest) {
  const std::string dir = svtest::ScratchDir();
  const std::string file = dir + "/tone48k.wav";
  svhost::synth::WriteWav(file, *svhost::synth::Tone(1000.0, 0.5), Format{48000, 1}, 48000,
                          svhost::synth::SampleType::kPcm16);
  AudioProject p(file, {0, 30}, {0, 30});
  auto r = p.Request(25, 50, 100); // 0.25 s to 0.75 s
  ASSERT_TRUE(r.gotAudio);
  ASSERT_EQ(r.frames, 22050);
  // A 1 kHz tone: 500 periods in half a second, so about 1000 sign changes per channel.
  int crossings = 0, peak = 0;
  for (A_long f = 1; f < r.frames; ++f) {
    // Counts a sign change on the left channel between each frame and the one before it.
    crossings += (r.samples[size_t(2 * f)] >= 0) != (r.samples[size_t(2 * f - 2)] >= 0);
    peak = std::max(peak, std::abs(int(r.samples[size_t(2 * f)])));
    EXPECT_EQ(r.samples[size_t(2 * f)], r.samples[size_t(2 * f + 1)]); // mono on both sides
  }
  EXPECT_NEAR(crossings, 1000, 2);
  // 16384 is half of the 32768 full scale; the 200 allows for resampling not landing on the peaks.
  EXPECT_NEAR(peak, 16384, 200);
}

// Two ways to have no sound: the music layer's audio switched off, and the parameter pointing at
// no layer; each succeeds without an error but hands back no handle.
TEST(LayerAudio, NoSoundGivesNoAudio) {
  const std::string file = NoiseFile(svtest::ScratchDir(), 44100);
  {
    AudioProject p(file, {0, 30}, {0, 30});
    p.music->flags.audio = false;
    auto r = p.Request(0, 16, 100);
    EXPECT_EQ(r.checkout, PF_Err_NONE);
    EXPECT_FALSE(r.gotAudio);
  }
  {
    AudioProject p(file, {0, 30}, {0, 30});
    p.Set(*p.fx, 1, nullptr);
    auto r = p.Request(0, 16, 100);
    EXPECT_EQ(r.checkout, PF_Err_NONE);
    EXPECT_FALSE(r.gotAudio);
  }
}

// Two misuses: leaving a checkout open, reported once when the EVENT call ends, naming the effect
// and the command; and asking for data through a handle the host never handed out.
TEST(LayerAudio, MisuseIsRefusedAndReported) {
  const std::string file = NoiseFile(svtest::ScratchDir(), 44100);
  AudioProject p(file, {0, 30}, {0, 30});
  p.host.messages().Clear();
  p.Request(0, 16, 100, /*check_in=*/false);
  ASSERT_EQ(p.host.messages().List().size(), 1u);
  EXPECT_EQ(p.host.messages().List()[0], "sv Wavecrest (EVENT): 1 audio checkout(s) left checked out");

  p.host.messages().Clear();
  PF_Err err = 0;
  p.host.CallInCommand(*p.fx, PF_Cmd_EVENT, [&](PF_InData* in, PF_OutData*, PF_ParamDef**, PF_LayerDef*) {
    PF_SndSamplePtr data = nullptr;
    // The address of a local variable stands as the handle, so it matches no checkout.
    err = in->inter.get_audio_data(in->effect_ref, reinterpret_cast<PF_LayerAudio>(&data), &data, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
    return PF_Err_NONE;
  });
  EXPECT_EQ(err, PF_Err_BAD_CALLBACK_PARAM);
  ASSERT_EQ(p.host.messages().List().size(), 1u);
  EXPECT_EQ(p.host.messages().List()[0], "get_audio_data on audio that is not checked out");
}

// The windows of a keyframe run, one after another (6630 frames every 1470,
// past the end of the source), and windows held out together while others
// are checked out and in: each holds the source's frames, whatever buffers
// the host reads ahead into or hands out again.
TEST(LayerAudio, SuccessiveAndHeldWindowsHoldTheSourceFrames) {
  const std::string file = NoiseFile(svtest::ScratchDir(), 44100); // 88200 frames
  const std::vector<int16_t> source = ReadWholeFile(file);
  // Expected interleaved samples for `frames` frames from source frame `first`, with zeros for
  // frames outside the source.
  auto expected = [&](int64_t first, int64_t frames) {
    std::vector<int16_t> out;
    for (int64_t f = first; f < first + frames; ++f)
      for (int ch = 0; ch < 2; ++ch)
        out.push_back(f >= 0 && f < int64_t(source.size() / 2) ? source[size_t(2 * f + ch)] : 0);
    return out;
  };
  AudioProject p(file, {0, 30}, {0, 30});
  // At 3000 ticks a second: 451-tick windows starting every 100 ticks.
  for (A_long start = -225; start < 3000; start += 100) {
    SCOPED_TRACE("window at tick " + std::to_string(start));
    const auto r = p.Request(start, 451, 3000);
    ASSERT_TRUE(r.gotAudio);
    ASSERT_EQ(r.samples, expected(int64_t(std::floor(start / 3000.0 * 44100 + 0.5)), 6630));
  }

  // A checkout kept open: its handle, the data pointer read from it while open, and the samples it
  // must still hold when compared at the end.
  struct Held {
    PF_LayerAudio audio;
    const int16_t* data;
    std::vector<int16_t> expected;
  };
  std::vector<Held> held;
  p.host.CallInCommand(*p.fx, PF_Cmd_EVENT, [&](PF_InData* in, PF_OutData*, PF_ParamDef**, PF_LayerDef*) {
    auto checkout = [&](A_long start_frame) {
      Held h{nullptr, nullptr, expected(start_frame, 4410)};
      // At a scale of 44100 the start and duration are source frames directly.
      in->inter.checkout_layer_audio(in->effect_ref, 1, start_frame, 4410, 44100, kRate44100, 2, 2, 1, &h.audio);
      PF_SndSamplePtr data = nullptr;
      in->inter.get_audio_data(in->effect_ref, h.audio, &data, nullptr, nullptr, nullptr, nullptr, nullptr);
      h.data = static_cast<const int16_t*>(data);
      held.push_back(h);
    };
    checkout(1000);
    checkout(70000); // past the first block read ahead
    checkout(2000);
    // Checking in the second window before the fourth checkout lets the host hand its buffer out
    // again; the data of windows still held must not change.
    in->inter.checkin_layer_audio(in->effect_ref, held[1].audio);
    checkout(83790); // reaches past the end
    for (const Held& h : {held[0], held[2], held[3]})
      EXPECT_EQ(std::vector<int16_t>(h.data, h.data + 2 * 4410), h.expected);
    // Every remaining checkout is checked in, so the empty message list below shows no checkout
    // was left open.
    for (size_t i : {0, 2, 3}) in->inter.checkin_layer_audio(in->effect_ref, held[i].audio);
    return PF_Err_NONE;
  });
  EXPECT_TRUE(p.host.messages().List().empty());
}
