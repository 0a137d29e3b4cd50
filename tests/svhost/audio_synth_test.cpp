// The signal generators and the WAV writer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "audio/audio_error.h"
#include "audio/sample_convert.h"
#include "audio/synth.h"
#include "audio/wav_writer.h"
#include "test_paths.h"

namespace svhost::synth {
namespace {

using ::testing::HasSubstr;

// Each case pairs a printable name with a factory, so every test that calls make() gets a freshly
// built generator.
struct GeneratorCase {
  const char* name;
  std::function<std::unique_ptr<Generator>()> make;
};

// A failing case prints as its name, not as a byte dump.
void PrintTo(const GeneratorCase& c, std::ostream* os) { *os << c.name; }

// Six cases; each becomes its own instance of every GeneratorTest, with the name as the test's
// suffix.
const GeneratorCase kGenerators[] = {
    {"tone", [] { return Tone(440.0, 0.5); }},
    {"noise", [] { return Noise(42, 0.7); }},
    {"clicks", [] { return Clicks(0.01, 0.9); }},
    {"silence", [] { return Silence(); }},
    {"sweep", [] { return Sweep(20.0, 20000.0, 0.1, 0.5); }},
    {"music", [] { return MusicLoop(120.0, 0.8); }},
};

class GeneratorTest : public ::testing::TestWithParam<GeneratorCase> {};

// Rendering in uneven blocks gives the very samples of one whole render.
TEST_P(GeneratorTest, RendersTheSameInAnyBlocks) {
  // One generator serves all three formats and both renders, so its output must depend only on the
  // frame position and the format, not on earlier Render calls.
  const auto generator = GetParam().make();
  for (const Format format : {Format{44100, 2}, Format{48000, 1}, Format{22050, 3}}) {
    const std::vector<float> whole = RenderFrames(*generator, format, 9000);
    // Prefilled with -2.0f, which no generator may produce, so a frame that no block writes shows
    // up as a mismatch.
    std::vector<float> pieces(whole.size(), -2.0f);
    int64_t at = 0;
    // The sizes add up to 9000 frames (1+999+1234+4000+2766); the offset is in frames, so for 3
    // channels the block at frame 1000 starts at float 3000.
    for (const int64_t size : {1, 999, 1234, 4000, 2766}) {
      generator->Render(at, size, format, pieces.data() + at * format.channels);
      at += size;
    }
    ASSERT_EQ(at, 9000);
    EXPECT_EQ(pieces, whole) << format.rate << " Hz, " << format.channels << " channels";
    for (const float v : whole) ASSERT_LE(std::fabs(v), 1.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Generators, GeneratorTest, ::testing::ValuesIn(kGenerators),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts steps from a negative sample to a non-negative one within [from, to); a signal that
// starts at zero gets no crossing at its first frame.
int UpwardCrossings(const std::vector<float>& mono, size_t from, size_t to) {
  int crossings = 0;
  for (size_t i = from; i + 1 < to; ++i) crossings += mono[i] < 0 && mono[i + 1] >= 0;
  return crossings;
}

TEST(SynthTest, ToneStartsAtZeroAndPeaksAtAQuarterPeriod) {
  const std::vector<float> tone = RenderFrames(*Tone(441.0, 0.5), {44100, 1}, 44100);
  EXPECT_EQ(tone[0], 0.0f);
  EXPECT_EQ(tone[25], 0.5f); // a period is 100 frames
  EXPECT_EQ(tone[75], -0.5f);
  // Crossings at frames 100, 200, …, 44000 give 440; the rise at frame 0 has no negative sample
  // before it.
  EXPECT_EQ(UpwardCrossings(tone, 0, tone.size()), 440); // the 441st starts at frame 44100
}

TEST(SynthTest, ClicksFallOnExactFrames) {
  // 0.0101 s at 44.1 kHz is 445.41 frames: a click every 445.
  const std::vector<float> clicks = RenderFrames(*Clicks(0.0101, 0.25), {44100, 2}, 2000);
  for (int64_t frame = 0; frame < 2000; ++frame) {
    // The expected spacing is a whole 445 frames; placing clicks at multiples of 445.41 would put
    // the fourth click at frame 1336 instead of 1335.
    const float expected = frame % 445 == 0 ? 0.25f : 0.0f;
    ASSERT_EQ(clicks[2 * frame], expected) << frame;
    ASSERT_EQ(clicks[2 * frame + 1], expected) << frame;
  }
}

TEST(SynthTest, NoiseFollowsItsSeedAndDiffersPerChannel) {
  const Format stereo{44100, 2};
  const std::vector<float> a = RenderFrames(*Noise(1, 1.0), stereo, 20000);
  EXPECT_EQ(RenderFrames(*Noise(1, 1.0), stereo, 20000), a);
  EXPECT_NE(RenderFrames(*Noise(2, 1.0), stereo, 20000), a);
  double sum = 0.0, left_times_right = 0.0;
  // Only the left channel is checked for range and mean; the right one enters only through the
  // product with the left.
  for (size_t i = 0; i < a.size(); i += 2) {
    EXPECT_GE(a[i], -1.0f);
    EXPECT_LT(a[i], 1.0f);
    sum += a[i];
    left_times_right += a[i] * a[i + 1];
  }
  EXPECT_NEAR(sum / 20000, 0.0, 0.02);
  EXPECT_NEAR(left_times_right / 20000, 0.0, 0.02); // uncorrelated sides
}

TEST(SynthTest, SweepRisesAndStartsAgainEachPeriod) {
  const std::vector<float> sweep = RenderFrames(*Sweep(100.0, 1000.0, 1.0, 0.5), {44100, 1}, 88200);
  // Instantaneous frequency 100 × 10^t: about 112 Hz over the first tenth,
  // about 891 Hz over the last.
  EXPECT_NEAR(UpwardCrossings(sweep, 0, 4410), 11, 1);
  EXPECT_NEAR(UpwardCrossings(sweep, 39690, 44100), 89, 2);
  // The sweep period is 1.0 s, so the second 44100 frames must repeat the first exactly.
  EXPECT_TRUE(std::equal(sweep.begin(), sweep.begin() + 44100, sweep.begin() + 44100));
}

TEST(SynthTest, MusicLoopRepeatsEveryTwoBarsAndIsStereo) {
  const Format stereo{44100, 2};
  const auto music = MusicLoop(120.0, 0.8);
  // At 120 beats a minute, 176400 frames is 4 s, or eight beats; the buffer holds two such loops
  // in stereo, so the loop boundary falls at float 2 × 176400, half the buffer.
  const std::vector<float> two_loops = RenderFrames(*music, stereo, 2 * 176400);
  EXPECT_TRUE(std::equal(two_loops.begin(), two_loops.begin() + 2 * 176400, two_loops.begin() + 2 * 176400));
  float peak = 0.0f;
  bool sides_differ = false;
  for (size_t i = 0; i < two_loops.size(); i += 2) {
    peak = std::max({peak, std::fabs(two_loops[i]), std::fabs(two_loops[i + 1])});
    sides_differ = sides_differ || two_loops[i] != two_loops[i + 1];
  }
  EXPECT_GT(peak, 0.3f);
  EXPECT_LT(peak, 0.8f);
  EXPECT_TRUE(sides_differ);
  const std::vector<float> mono = RenderFrames(*music, {44100, 1}, 1000);
  // A one-channel render must be the average of the left and right sides of the stereo render.
  for (size_t i = 0; i < mono.size(); ++i) EXPECT_NEAR(mono[i], 0.5f * (two_loops[2 * i] + two_loops[2 * i + 1]), 1e-6);
}

struct ReadBack {
  SF_INFO info{};
  std::vector<short> pcm;
  std::vector<float> floats;
};

// Reads the file twice, as shorts and then as floats after seeking back; if opening fails, it
// returns zeroed info and empty vectors, so the tests fail on comparisons rather than crashing.
ReadBack ReadWav(const std::string& path) {
  ReadBack back;
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &back.info);
  if (file == nullptr) return back;
  back.pcm.resize(back.info.frames * back.info.channels);
  back.floats.resize(back.pcm.size());
  sf_readf_short(file, back.pcm.data(), back.info.frames);
  sf_seek(file, 0, SEEK_SET);
  sf_readf_float(file, back.floats.data(), back.info.frames);
  sf_close(file);
  return back;
}

TEST(WavWriterTest, Writes16BitAsTheDecoderConverts) {
  const std::string path = svtest::ScratchDir() + "/noise.wav";
  const Format format{48000, 1};
  WriteWav(path, *Noise(9, 1.0), format, 30000, SampleType::kPcm16);
  const ReadBack back = ReadWav(path);
  EXPECT_EQ(back.info.samplerate, 48000);
  EXPECT_EQ(back.info.channels, 1);
  EXPECT_EQ(back.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  const std::vector<float> rendered = RenderFrames(*Noise(9, 1.0), format, 30000);
  ASSERT_EQ(back.pcm.size(), rendered.size());
  // Each read-back sample must equal SampleToInt16 of the rendered float, so the writer converts
  // exactly as the decoder's conversion does.
  for (size_t i = 0; i < rendered.size(); ++i) ASSERT_EQ(back.pcm[i], SampleToInt16(rendered[i])) << i;
}

TEST(WavWriterTest, WritesFloatsAsGiven) {
  const std::string path = svtest::ScratchDir() + "/float.wav";
  // Six samples in two channels make 3 frames; ±1.5 lie outside full scale and must survive
  // unclipped in float format.
  const std::vector<float> samples = {1.5f, -1.5f, 0.25f, -0.0001f, 0.0f, 1.0f};
  WriteWav(path, samples, {22050, 2}, SampleType::kFloat);
  const ReadBack back = ReadWav(path);
  EXPECT_EQ(back.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  EXPECT_EQ(back.info.frames, 3);
  EXPECT_EQ(back.floats, samples);
}

TEST(WavWriterTest, LeavesNothingBehindButTheFile) {
  const std::string dir = svtest::ScratchDir();
  WriteWav(dir + "/a.wav", *Tone(440.0, 0.5), {44100, 2}, 1000, SampleType::kPcm16);
  WriteWav(dir + "/a.wav", *Tone(220.0, 0.5), {44100, 2}, 500, SampleType::kPcm16); // replaces
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  // Only the final file may remain, so replacing a.wav leaves no other file behind; 500 frames
  // shows that the second write's content won.
  EXPECT_THAT(names, ::testing::ElementsAre("a.wav"));
  EXPECT_EQ(ReadWav(dir + "/a.wav").info.frames, 500);
}

TEST(WavWriterTest, FailsNamingTheFileAndLeavesNoPartialFile) {
  const std::string dir = svtest::ScratchDir();
  const std::string missing_dir = dir + "/no/such/folder/out.wav";
  try {
    WriteWav(missing_dir, *Silence(), {44100, 2}, 10, SampleType::kPcm16);
    FAIL() << "wrote into a missing folder";
  } catch (const AudioError& e) {
    EXPECT_THAT(e.what(), HasSubstr(missing_dir + ": cannot create"));
  }
  // A rate libsndfile cannot put in a WAV header is refused before writing.
  EXPECT_THROW(WriteWav(dir + "/bad.wav", *Silence(), {0, 2}, 10, SampleType::kPcm16), AudioError);
  // Neither failed write may leave anything behind, not even bad.wav.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

} // namespace
} // namespace svhost::synth
