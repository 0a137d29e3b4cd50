// How long a compressed file is: an MP3 with a length tag is exactly the audio
// that was encoded, in time (the encoder delay and padding it declares cut
// away); one without a tag is as long as it decodes to; a file that decodes
// to less than its header declares is refused as damaged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "audio/audio_source.h"
#include "audio/synth.h"
#include "audio_test_files.h"
#include "test_paths.h"

namespace svhost {
namespace {

using ::testing::HasSubstr;

constexpr int kMp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;

// `seconds` of a signal at 44.1 kHz stereo as a 16-bit WAV and as an MP3 made
// from the same samples by libsndfile's writer (which tags its length).
struct Song {
  std::string wav, mp3;
  int64_t frames;
};

Song MakeSong(const std::string& dir, const synth::Generator& signal, double seconds) {
  const int64_t frames = int64_t(std::lround(seconds * 44100));
  const std::vector<short> pcm = svtest::Pcm16(synth::RenderFrames(signal, {44100, 2}, frames));
  std::vector<float> exact(pcm.size()); // the WAV's samples, as the MP3 writer takes them
  for (size_t i = 0; i < pcm.size(); ++i) exact[i] = float(pcm[i] / 32768.0);
  Song song{dir + "/song.wav", dir + "/song.mp3", frames};
  svtest::WriteSamples(song.wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, pcm);
  svtest::WriteSamples(song.mp3, kMp3, 44100, 2, exact);
  return song;
}

std::vector<int16_t> ReadAll(AudioSource& source) {
  std::vector<int16_t> out(2 * source.Frames());
  source.ReadStereo16(0, source.Frames(), 44100, out.data());
  return out;
}

// The shift (in frames, -range..range) that best lines `b` up with `a`: the
// one whose left channels, over `count` frames from `from`, differ least.
int BestShift(const std::vector<int16_t>& a, const std::vector<int16_t>& b, int64_t from, int64_t count, int range) {
  int best = 0;
  double least = -1;
  for (int shift = -range; shift <= range; ++shift) {
    double sum = 0;
    for (int64_t i = from; i < from + count; ++i) {
      const double d = double(a[size_t(2 * i)]) - double(b[size_t(2 * (i + shift))]);
      sum += d * d;
    }
    if (least < 0 || sum < least) least = sum, best = shift;
  }
  return best;
}

// The tagged MP3 is the WAV's length to the frame and lines up with it at a
// shift of 0: the decoder's and encoder's delays are gone, and no padding is
// left at the end.
TEST(AudioLengthTest, ATaggedMp3IsTheEncodedAudioInTime) {
  const Song song = MakeSong(svtest::ScratchDir(), *synth::MusicLoop(120, 0.8), 3.0);
  const auto wav = AudioSource::Open(song.wav);
  const auto mp3 = AudioSource::Open(song.mp3);
  EXPECT_EQ(wav->Frames(), song.frames);
  EXPECT_EQ(mp3->Frames(), song.frames);
  EXPECT_EQ(BestShift(ReadAll(*wav), ReadAll(*mp3), 44100, 4410, 1500), 0);
}

// Without its tag the same stream declares nothing: it is as long as its
// frames decode to (the encoder delay and the last frame's padding stay, a
// few hundredths of a second), not the length its size and first bit rate
// suggest. Its first second is loud noise and the rest a quiet tone, so that
// the first frame's bit rate alone would make it a fraction of its length.
TEST(AudioLengthTest, AnUntaggedMp3IsAsLongAsItDecodesTo) {
  const std::string dir = svtest::ScratchDir();
  struct LoudThenQuiet : synth::Generator {
    std::unique_ptr<synth::Generator> noise = synth::Noise(9, 0.9), tone = synth::Tone(330, 0.05);
    void Render(int64_t first, int64_t count, const synth::Format& format, float* out) const override {
      for (int64_t i = 0; i < count; ++i)
        (first + i < 44100 ? noise : tone)->Render(first + i, 1, format, out + i * format.channels);
    }
  } signal;
  const Song song = MakeSong(dir, signal, 5.0);
  const std::string untagged = dir + "/untagged.mp3";
  svtest::WriteBytes(untagged, svtest::WithoutLengthTag(svtest::ReadBytes(song.mp3)));

  const auto mp3 = AudioSource::Open(untagged);
  // An MPEG frame holds 1152 frames. Untagged, the encoder's delay (576
  // frames) and the decoder's (529) stay at the start and the last frame's
  // padding at the end: 5 s make 192.4 frames, so the stream decodes to
  // 193 (222336 frames, 5.042 s).
  EXPECT_GE(mp3->Frames(), song.frames);
  EXPECT_LE(mp3->Frames(), song.frames + 576 + 529 + 1152);
  const std::vector<int16_t> samples = ReadAll(*mp3);
  int64_t last_sound = 0;
  for (int64_t i = 0; i < mp3->Frames(); ++i)
    if (std::abs(samples[size_t(2 * i)]) > 200) last_sound = i;
  EXPECT_GT(last_sound, song.frames - 4410); // the quiet tone is there to the end
}

// Files that decode to less than their headers declare: refused when opened,
// naming the file, however the shortfall came about.
TEST(AudioLengthTest, AFileShortOfItsDeclaredLengthIsRefused) {
  const std::string dir = svtest::ScratchDir();
  const Song song = MakeSong(dir, *synth::MusicLoop(120, 0.8), 2.0);
  const std::string flac = dir + "/whole.flac";
  svtest::WriteSamples(flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2,
                       svtest::Pcm16(synth::RenderFrames(*synth::MusicLoop(120, 0.8), {44100, 2}, 2 * 44100)));
  const std::string flac_bytes = svtest::ReadBytes(flac), mp3_bytes = svtest::ReadBytes(song.mp3);
  // 3000 s in MPEG frames of 1152 frames at 44.1 kHz.
  const uint32_t kMpegFrames3000s = 3000 * 44100 / 1152;
  // An MP3 whose length tag alone claims more is not damaged: its tag is
  // wrong, which is reported and the stream's length used (see
  // mpeg_length_disagreement_test.cpp); one cut off before the bytes its tag
  // counts is.
  const std::string flac_message = "damaged or truncated: its header declares";
  const std::string mp3_message = "damaged or truncated: its length tag counts";
  const struct {
    const char* name;
    std::string bytes;
    const std::string& message;
  } cases[] = {
      {"cut_between_frames.flac", flac_bytes.substr(0, svtest::FlacFrameOffset(flac_bytes, 12)), flac_message},
      {"claims_3000s.flac", svtest::ReadBytes(svtest::WriteFlacClaiming("claims.flac", 96000, 48000ull * 3000)),
       flac_message},
      {"claims_3000s_and_cut.mp3",
       svtest::WithTaggedFrames(mp3_bytes, kMpegFrames3000s).substr(0, mp3_bytes.size() / 2), mp3_message},
      {"cut_in_half.mp3", mp3_bytes.substr(0, mp3_bytes.size() / 2), mp3_message},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name;
    svtest::WriteBytes(path, c.bytes);
    try {
      AudioSource::Open(path);
      ADD_FAILURE() << "opened " << path;
    } catch (const AudioError& e) {
      EXPECT_THAT(e.what(), HasSubstr("\"" + path + "\": " + c.message));
    }
  }
}

// A stream of a single frame (26 ms) is not mistaken for a missing file:
// it is refused for what it is.
TEST(AudioLengthTest, AOneFrameMp3IsRefusedForWhatItIs) {
  const std::string dir = svtest::ScratchDir();
  const Song song = MakeSong(dir, *synth::Tone(440, 0.5), 0.1);
  const std::string untagged = svtest::WithoutLengthTag(svtest::ReadBytes(song.mp3));
  const std::string one = dir + "/one.mp3";
  svtest::WriteBytes(one, untagged.substr(0, svtest::Mpeg1Layer3FrameBytes(untagged, 0)));
  try {
    AudioSource::Open(one);
    ADD_FAILURE() << "opened";
  } catch (const AudioError& e) {
    EXPECT_THAT(e.what(), HasSubstr("\"" + one + "\": damaged or too short: no MPEG frame in it can be decoded"));
  }
}

} // namespace
} // namespace svhost
