// Reading a source as 16-bit stereo at a requested rate.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "audio/audio_source.h"
#include "audio/cache_file.h"
#include "audio/decode_pass.h"
#include "audio/sndfile_reader.h"
#include "audio/sample_convert.h"
#include "audio/synth.h"
#include "audio_test_files.h"
#include "test_paths.h"

namespace svhost {
namespace {

using ::testing::Each;

constexpr int kPcm16Wav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

std::vector<int16_t> ReadAll(AudioSource& source, int rate) {
  std::vector<int16_t> out(2 * source.FramesAt(rate));
  source.ReadStereo16(0, source.FramesAt(rate), rate, out.data());
  return out;
}

std::vector<int16_t> Read(AudioSource& source, int64_t first, int64_t count, int rate) {
  std::vector<int16_t> out(2 * count, int16_t{0x5555});
  source.ReadStereo16(first, count, rate, out.data());
  return out;
}

std::vector<int16_t> Slice(const std::vector<int16_t>& stereo, int64_t first, int64_t count) {
  return {stereo.begin() + 2 * first, stereo.begin() + 2 * (first + count)};
}

using svtest::Pcm16;

// Full-scale noise with both extremes, at 44.1 kHz 16-bit stereo, read in
// one piece and in windows that start and end anywhere.
TEST(AudioSourceReadTest, PassesMatching16BitThroughSampleForSample) {
  std::vector<short> pcm = Pcm16(synth::RenderFrames(*synth::Noise(7, 1.0), {44100, 2}, 50000));
  pcm[10] = -32768;
  pcm[11] = 32767;
  const std::string path = svtest::ScratchDir() + "/noise.wav";
  svtest::WriteSamples(path, kPcm16Wav, 44100, 2, pcm);
  const auto source = AudioSource::Open(path);
  const std::vector<int16_t> expected(pcm.begin(), pcm.end());

  EXPECT_EQ(ReadAll(*source, 44100), expected);
  for (const auto& [first, count] :
       std::vector<std::pair<int64_t, int64_t>>{{0, 1}, {1, 6615}, {12345, 777}, {49999, 1}, {20000, 30000}})
    EXPECT_EQ(Read(*source, first, count, 44100), Slice(expected, first, count)) << first << "+" << count;
}

TEST(AudioSourceReadTest, GivesMonoToBothSides) {
  const std::vector<short> pcm = Pcm16(synth::RenderFrames(*synth::Noise(3, 0.8), {44100, 1}, 1000));
  const std::string path = svtest::ScratchDir() + "/mono.wav";
  svtest::WriteSamples(path, kPcm16Wav, 44100, 1, pcm);
  const auto source = AudioSource::Open(path);
  const std::vector<int16_t> read = ReadAll(*source, 44100);
  ASSERT_EQ(read.size(), 2000u);
  for (size_t i = 0; i < pcm.size(); ++i) {
    EXPECT_EQ(read[2 * i], pcm[i]) << i;
    EXPECT_EQ(read[2 * i + 1], pcm[i]) << i;
  }
}

TEST(AudioSourceReadTest, TakesTheFirstTwoOfMoreChannels) {
  const std::vector<short> pcm = Pcm16(synth::RenderFrames(*synth::Noise(5, 0.8), {44100, 4}, 1000));
  const std::string path = svtest::ScratchDir() + "/quad.wav";
  svtest::WriteSamples(path, kPcm16Wav, 44100, 4, pcm);
  const auto source = AudioSource::Open(path);
  const std::vector<int16_t> read = ReadAll(*source, 44100);
  ASSERT_EQ(read.size(), 2000u);
  for (size_t i = 0; i < 1000; ++i) {
    EXPECT_EQ(read[2 * i], pcm[4 * i]) << i;
    EXPECT_EQ(read[2 * i + 1], pcm[4 * i + 1]) << i;
  }
}

struct Conversion {
  double sample; // in the file's own scale
  int16_t expected;
};

// Float data: × 32768, nearest with halves away from zero, clipped.
TEST(AudioSourceReadTest, RoundsAndClipsFloatData) {
  const Conversion cases[] = {
      {1.5, 32767},
      {-1.5, -32768},
      {1.0, 32767},
      {-1.0, -32768},
      {0.5, 16384},
      {0.5 / 32768, 1},
      {-0.5 / 32768, -1},
      {1.5 / 32768, 2},
      {2.5 / 32768, 3},
      {-2.5 / 32768, -3},
      {0.49 / 32768, 0},
      {32766.5 / 32768, 32767},
      {32767.5 / 32768, 32767},
      {-32767.5 / 32768, -32768},
      {-32768.5 / 32768, -32768},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  std::vector<float> samples;
  for (const Conversion& c : cases) samples.push_back(static_cast<float>(c.sample));
  const std::string path = svtest::ScratchDir() + "/float.wav";
  svtest::WriteSamples(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, samples);
  const auto source = AudioSource::Open(path);
  const std::vector<int16_t> read = ReadAll(*source, 44100);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(read[2 * i], cases[i].expected) << "sample " << cases[i].sample;
    EXPECT_EQ(read[2 * i + 1], cases[i].expected) << "sample " << cases[i].sample;
  }
}

// 24-bit data: ÷ 256, nearest with halves away from zero, clipped.
TEST(AudioSourceReadTest, Rounds24BitData) {
  const Conversion cases[] = {
      {384, 2},   {-384, -2},       {127, 0},           {128, 1},         {-128, -1},
      {-129, -1}, {8388607, 32767}, {-8388608, -32768}, {8388479, 32767}, {-8388480, -32768},
  };
  std::vector<int> samples;
  for (const Conversion& c : cases) samples.push_back(static_cast<int>(c.sample) * 256);
  const std::string path = svtest::ScratchDir() + "/pcm24.wav";
  svtest::WriteSamples(path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 1, samples);
  const auto source = AudioSource::Open(path);
  const std::vector<int16_t> read = ReadAll(*source, 44100);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(read[2 * i], cases[i].expected) << "sample " << cases[i].sample;
}

// 8-bit data (unsigned in WAV) comes back shifted up into 16 bits.
TEST(AudioSourceReadTest, Shifts8BitDataUp) {
  const std::vector<short> pcm = {-32768, -256, 0, 256, 32512, 12800};
  const std::string path = svtest::ScratchDir() + "/pcm8.wav";
  svtest::WriteSamples(path, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 44100, 1, pcm);
  const auto source = AudioSource::Open(path);
  const std::vector<int16_t> read = ReadAll(*source, 44100);
  for (size_t i = 0; i < pcm.size(); ++i) EXPECT_EQ(read[2 * i], pcm[i]) << i;
}

// Every frame of the source is 16384 on both sides, so any 0 is padding.
class SilencePaddingTest : public ::testing::TestWithParam<int> {};

TEST_P(SilencePaddingTest, FillsOutsideTheSourceWithSilence) {
  const int rate = GetParam();
  const std::string path = svtest::ScratchDir() + "/level.wav";
  svtest::WriteSamples(path, kPcm16Wav, 44100, 2, std::vector<short>(2 * 44100, 16384));
  const auto source = AudioSource::Open(path);
  const int64_t end = source->FramesAt(rate);
  // Away from the edges, so that a resampler's ripple does not matter.
  const std::vector<int16_t> before = Read(*source, -100, 100, rate);
  const std::vector<int16_t> after = Read(*source, end, 100, rate);
  const std::vector<int16_t> beyond = Read(*source, end + 1000, 100, rate);
  const std::vector<int16_t> far = Read(*source, std::numeric_limits<int64_t>::min() / 2, 64, rate);
  EXPECT_THAT(before, Each(0));
  EXPECT_THAT(after, Each(0));
  EXPECT_THAT(beyond, Each(0));
  EXPECT_THAT(far, Each(0));

  const std::vector<int16_t> across_start = Read(*source, -10, 20, rate);
  EXPECT_THAT(Slice(across_start, 0, 10), Each(0));
  EXPECT_EQ(Slice(across_start, 10, 10), Slice(ReadAll(*source, rate), 0, 10));
  const std::vector<int16_t> across_end = Read(*source, end - 10, 20, rate);
  EXPECT_EQ(Slice(across_end, 0, 10), Slice(ReadAll(*source, rate), end - 10, 10));
  EXPECT_THAT(Slice(across_end, 10, 10), Each(0));
  if (rate == 44100) {
    EXPECT_THAT(Slice(across_start, 10, 10), Each(16384));
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, SilencePaddingTest, ::testing::Values(44100, 48000));

// Upward zero crossings of one channel of a stereo buffer.
int UpwardCrossings(const std::vector<int16_t>& stereo, int channel) {
  int crossings = 0;
  for (size_t i = channel; i + 2 < stereo.size(); i += 2) crossings += stereo[i] < 0 && stereo[i + 2] >= 0;
  return crossings;
}

int Peak(const std::vector<int16_t>& stereo, int channel, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = 2 * from + channel; i < 2 * to; i += 2) peak = std::max(peak, std::abs(int(stereo[i])));
  return peak;
}

// One second of a 1 kHz tone on the left and silence on the right, at 48 kHz.
std::string WriteTone48k(const std::string& dir) {
  const std::vector<float> tone = synth::RenderFrames(*synth::Tone(1000.0, 0.5), {48000, 1}, 48000);
  std::vector<short> stereo(2 * tone.size(), 0);
  for (size_t i = 0; i < tone.size(); ++i) stereo[2 * i] = SampleToInt16(tone[i]);
  const std::string path = dir + "/tone48k.wav";
  svtest::WriteSamples(path, kPcm16Wav, 48000, 2, stereo);
  return path;
}

TEST(AudioSourceResampleTest, KeepsLengthPitchAndLevel) {
  const auto source = AudioSource::Open(WriteTone48k(svtest::ScratchDir()));
  for (const int rate : {44100, 22050, 96000}) {
    SCOPED_TRACE(rate);
    ASSERT_EQ(source->FramesAt(rate), rate);
    const std::vector<int16_t> read = ReadAll(*source, rate);
    EXPECT_NEAR(UpwardCrossings(read, 0), 1000, 1);
    EXPECT_NEAR(Peak(read, 0, rate / 10, rate - rate / 10), 16384, 16384 / 100);
    EXPECT_EQ(Peak(read, 1, 0, rate), 0); // the right side stays silent
  }
}

TEST(AudioSourceResampleTest, GivesAFrameTheSameValueInEveryWindow) {
  const std::string path = WriteTone48k(svtest::ScratchDir());
  const auto source = AudioSource::Open(path);
  const std::vector<int16_t> whole = ReadAll(*source, 44100);
  for (const auto& [first, count] : std::vector<std::pair<int64_t, int64_t>>{
           {0, 6615}, {3307, 6615}, {6614, 6615}, {44099, 1}, {-3000, 6615}, {40000, 6615}}) {
    const std::vector<int16_t> window = Read(*source, first, count, 44100);
    for (int64_t i = 0; i < count; ++i) {
      const int64_t frame = first + i;
      if (frame < 0 || frame >= 44100) continue;
      ASSERT_EQ(window[2 * i], whole[2 * frame]) << "frame " << frame;
      ASSERT_EQ(window[2 * i + 1], whole[2 * frame + 1]) << "frame " << frame;
    }
  }
  // Another opening of the same file resamples to the same frames.
  EXPECT_EQ(ReadAll(*AudioSource::Open(path), 44100), whole);
}

// Short reads come from frames read ahead. Windows sliding forward as an
// effect reads them, jumping back, switching rate and back, and crossing the
// end of what was read ahead, read from the file itself (44.1 kHz source)
// and from the decoded cache (48 kHz source read at 44.1 kHz): each holds the
// frames of one whole read.
TEST(AudioSourceReadTest, ShortReadsInAnyOrderGiveTheFramesOfAWholeRead) {
  for (const int source_rate : {44100, 48000}) {
    SCOPED_TRACE(source_rate);
    const std::string path = svtest::ScratchDir() + "/noise" + std::to_string(source_rate) + ".wav";
    svtest::WriteSamples(path, kPcm16Wav, source_rate, 2,
                         Pcm16(synth::RenderFrames(*synth::Noise(3, 0.9), {source_rate, 2}, 3 * source_rate)));
    const auto source = AudioSource::Open(path);
    const std::vector<int16_t> whole = ReadAll(*AudioSource::Open(path), 44100);
    const int64_t end = source->FramesAt(44100);
    std::vector<std::pair<int64_t, int64_t>> windows;
    for (int64_t first = -3315; first < end; first += 1470) windows.push_back({first, 6630});
    windows.insert(windows.end(), {{100, 6630}, {end - 1, 1}, {0, 40000}, {50000, 40000}, {7, 1}});
    for (const auto& [first, count] : windows) {
      const std::vector<int16_t> window = Read(*source, first, count, 44100);
      for (int64_t i = 0; i < count; ++i) {
        const int64_t frame = first + i;
        const bool inside = frame >= 0 && frame < end;
        ASSERT_EQ(window[2 * i], inside ? whole[2 * frame] : 0) << first << "+" << count << " frame " << frame;
        ASSERT_EQ(window[2 * i + 1], inside ? whole[2 * frame + 1] : 0) << first << "+" << count << " frame " << frame;
      }
      // Another rate in between must not leave its frames behind.
      Read(*source, first, 64, 22050);
    }
  }
}

// Short windows wholly inside the source are viewed without a copy and hold
// the frames of a whole read, also after later windows moved the read-ahead
// block on; any other request is left to ReadStereo16 (no view).
TEST(AudioSourceReadTest, ViewsHoldTheFramesOfAWholeReadWhileKept) {
  for (const int source_rate : {44100, 48000}) {
    SCOPED_TRACE(source_rate);
    const std::string path = svtest::ScratchDir() + "/viewed" + std::to_string(source_rate) + ".wav";
    svtest::WriteSamples(path, kPcm16Wav, source_rate, 2,
                         Pcm16(synth::RenderFrames(*synth::Noise(4, 0.9), {source_rate, 2}, 4 * source_rate)));
    const auto source = AudioSource::Open(path);
    const std::vector<int16_t> whole = ReadAll(*AudioSource::Open(path), 44100);
    const int64_t end = source->FramesAt(44100);
    const struct {
      int64_t first, count;
      int rate;
      bool viewed;
    } cases[] = {
        {0, 6615, 44100, true},
        {1470, 6615, 44100, true},
        {100000, 6615, 44100, true},
        {end - 6615, 6615, 44100, true},
        {3000, 6615, 44100, true},
        {-1, 6615, 44100, false},
        {end - 6614, 6615, 44100, false},
        {0, 40000, 44100, false},
        {0, 0, 44100, false},
        {0, 6615, 999, false},
    };
    std::vector<std::pair<std::shared_ptr<const int16_t>, std::vector<int16_t>>> kept;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.first) + "+" + std::to_string(c.count) + " at " + std::to_string(c.rate));
      const std::shared_ptr<const int16_t> view = source->ViewStereo16(c.first, c.count, c.rate);
      ASSERT_EQ(view != nullptr, c.viewed);
      if (view) kept.push_back({view, Slice(whole, c.first, c.count)});
    }
    for (const auto& [view, expected] : kept)
      EXPECT_EQ(std::vector<int16_t>(view.get(), view.get() + expected.size()), expected);
  }
}

// The decoding of another rate goes on while the first windows are read; a
// source dropped in the middle of it stops it, and a source kept gives the
// same frames from any window, read early or late.
TEST(AudioSourceResampleTest, DecodesAheadWhileWindowsAreRead) {
  const std::string path = svtest::ScratchDir() + "/long48k.wav";
  svtest::WriteSamples(path, kPcm16Wav, 48000, 2,
                       Pcm16(synth::RenderFrames(*synth::Noise(5, 0.9), {48000, 2}, 20 * 48000)));
  for (int i = 0; i < 3; ++i) Read(*AudioSource::Open(path), 0, 6615, 44100); // dropped while decoding
  const auto source = AudioSource::Open(path);
  const std::vector<int16_t> early = Read(*source, 1000, 6615, 44100);
  const std::vector<int16_t> late = Read(*source, 19 * 44100, 6615, 44100);
  const std::vector<int16_t> whole = ReadAll(*AudioSource::Open(path), 44100);
  EXPECT_EQ(early, Slice(whole, 1000, 6615));
  EXPECT_EQ(late, Slice(whole, 19 * 44100, 6615));
}

// A compressed file whose header claims an hour but whose data holds 0.1 s:
// a decoding pass given the claim ends where the data ends, at the file's
// rate and resampled, without writing the claimed rest to disk; the file
// itself is refused as damaged.
TEST(AudioSourceResampleTest, AHeaderClaimingMoreThanTheDataHoldsEndsWhereTheDataEnds) {
  constexpr uint64_t kClaimed = 48000ull * 3600;
  const std::string path = svtest::WriteFlacClaiming("claims_an_hour.flac", 4800, kClaimed);
  struct Case {
    int rate;
    int64_t decoded; // frames the 0.1 s of data makes at this rate
  } cases[] = {{48000, 4800}, {44100, 4410}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    SndfileReader reader(path);
    ASSERT_EQ(reader.Info().frames, sf_count_t(kClaimed));
    CacheFile cache(path, false);
    DecodeToCache(reader, int64_t(kClaimed), c.rate, cache);
    cache.Finish("");
    EXPECT_EQ(cache.Frames(), c.decoded);
    std::vector<int16_t> data(2 * c.decoded);
    cache.Read(0, c.decoded, data.data());
    std::vector<int16_t> across(2 * 100, int16_t{0x5555}); // 50 frames of data, 50 past it
    cache.Read(c.decoded - 50, 100, across.data());
    EXPECT_EQ(Slice(across, 0, 50), Slice(data, c.decoded - 50, 50));
    EXPECT_THAT(Slice(across, 50, 50), Each(0));
  }
  EXPECT_THROW(AudioSource::Open(path), AudioError);
}

TEST(AudioSourceReadTest, RefusesImpossibleReads) {
  const std::string path = svtest::ScratchDir() + "/short.wav";
  svtest::WriteSamples(path, kPcm16Wav, 44100, 2, std::vector<short>(200, 1));
  const auto source = AudioSource::Open(path);
  int16_t out[4] = {};
  EXPECT_THROW(source->ReadStereo16(0, 1, 0, out), AudioError);
  EXPECT_THROW(source->ReadStereo16(0, 1, 999, out), AudioError);
  EXPECT_THROW(source->ReadStereo16(0, 1, 768001, out), AudioError);
  EXPECT_THROW(source->ReadStereo16(0, -1, 44100, out), AudioError);
  EXPECT_THROW(source->ReadStereo16(std::numeric_limits<int64_t>::max(), 2, 44100, out), AudioError);
}

TEST(AudioSourceReadTest, DescribesTheSource) {
  const std::string path = svtest::ScratchDir() + "/described.wav";
  svtest::WriteSamples(path, kPcm16Wav, 48000, 1, std::vector<short>(72000, 1));
  const auto source = AudioSource::Open(path);
  EXPECT_EQ(source->Path(), path);
  EXPECT_EQ(source->SampleRate(), 48000);
  EXPECT_EQ(source->Channels(), 1);
  EXPECT_EQ(source->Frames(), 72000);
  EXPECT_DOUBLE_EQ(source->DurationSeconds(), 1.5);
  EXPECT_EQ(source->FramesAt(44100), 66150);
  EXPECT_EQ(source->FramesAt(44099), 66149); // 66148.5 rounds up
  EXPECT_EQ(source->FormatName(), "WAV (Microsoft), Signed 16 bit PCM");
}

} // namespace
} // namespace svhost
