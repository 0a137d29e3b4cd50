// The "video" action's sound as exact as its sources: a source deeper than
// 16 bits reaches the files that keep 24 bits with its low byte, the 16-bit
// conversions round as before, and a layer placed between two frames is
// heard at its own sample.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/sample_convert.h"
#include "audio_test_files.h"
#include "scenario_run.h"
#include "test_paths.h"
#include "video_file.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using svtest::DecodedVideo;
using svtest::DecodeVideoFile;
using svtest::RunScenario;

constexpr int kRate = 48000;

// A sample of the mix: its frame, and its left and right 24-bit values.
struct Click {
  int frame;
  int32_t left, right;
};

// One second of 24-bit stereo at 48 kHz (libsndfile's `format`, PCM_24),
// silent but for `clicks`.
void WriteDeep(const fs::path& path, int format, const std::vector<Click>& clicks) {
  std::vector<int> samples(size_t(2 * kRate), 0);
  for (const Click& c : clicks) {
    samples[size_t(2 * c.frame)] = c.left * 256; // libsndfile's ints are left-aligned in 32 bits
    samples[size_t(2 * c.frame + 1)] = c.right * 256;
  }
  svtest::WriteSamples(path.string(), format, kRate, 2, samples);
}

// One second of 16-bit stereo at 48 kHz, silent but for `clicks` (16-bit
// values).
void WriteShallow(const fs::path& path, const std::vector<Click>& clicks) {
  std::vector<short> samples(size_t(2 * kRate), 0);
  for (const Click& c : clicks) {
    samples[size_t(2 * c.frame)] = short(c.left);
    samples[size_t(2 * c.frame + 1)] = short(c.right);
  }
  svtest::WriteSamples(path.string(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, samples);
}

// Values whose low byte matters: 0x123456 and -0x00017F (-383, which 16 bits
// would round to -1 × 256), 129 (0x81, which rounds up to 256) and full
// scale below.
const std::vector<Click> kDeepClicks = {{12000, 0x123456, -0x00017F}, {30000, 129, -8388608}};

// A composition of one second at 30 fps whose layers play `sources`, with
// one video action into `file`.
json SoundScene(const std::vector<std::string>& sources, const std::string& file) {
  json doc = json::parse(R"({
    "items": [{"id": "plate", "solid": {"width": 32, "height": 18, "color": [255, 0, 0, 0]}}],
    "comps": [{"id": "main", "width": 32, "height": 18, "fps": 30, "duration": 1,
      "layers": [{"name": "Plate", "source": "plate"}]}]})");
  for (const std::string& source : sources) {
    doc["items"].push_back({{"id", source}, {"audio", source}});
    doc["comps"][0]["layers"].push_back({{"name", source}, {"source", source}});
  }
  doc["actions"] = {{{"do", "video"}, {"file", file}}};
  return doc;
}

// The file's sound as 24-bit values, checked to be silent but for
// `expected` (the first difference reported).
void ExpectSound24(const DecodedVideo& video, const std::vector<Click>& expected) {
  ASSERT_EQ(video.sound32.size(), size_t(2 * kRate));
  std::vector<int32_t> want(size_t(2 * kRate), 0);
  for (const Click& c : expected) {
    want[size_t(2 * c.frame)] = c.left;
    want[size_t(2 * c.frame + 1)] = c.right;
  }
  for (size_t i = 0; i < want.size(); ++i) {
    const int32_t got = video.sound32[i] / 256;
    if (got != want[i]) {
      ADD_FAILURE() << "first difference at sample " << i << ": " << got << " instead of " << want[i];
      return;
    }
  }
}

// A 24-bit WAV (read straight from the file) and a 24-bit FLAC (decoded
// once into the cache) reach a 24-bit .wav, the .mkv's FLAC and the .mov's
// PCM sample for sample.
TEST(VideoSound, ADeepSourceKeepsItsLowByteInFilesOf24Bits) {
  struct Case {
    const char* source;
    int format;
    const char* file;
    const char* codec;
  };
  const Case cases[] = {
      {"deep.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, "out.wav", "pcm_s24le"},
      {"deep.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, "out.mkv", "flac"},
      {"deep.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, "out.mov", "pcm_s24le"},
      {"deep.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "out.wav", "pcm_s24le"},
      {"deep.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "out.mkv", "flac"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " into " + c.file);
    const std::string dir = svtest::ScratchDir();
    WriteDeep(fs::path(dir) / c.source, c.format, kDeepClicks);
    const auto run = RunScenario(SoundScene({c.source}, c.file), dir);
    ASSERT_EQ(run.error, "");
    const DecodedVideo video = DecodeVideoFile(run.OutFile(c.file));
    EXPECT_EQ(video.soundCodec, c.codec);
    EXPECT_EQ(video.soundBits, 24);
    ExpectSound24(video, kDeepClicks);
  }
}

// A 24-bit layer and a 16-bit one are summed at 24 bits: the 16-bit samples
// count 256 times their value, and the sum keeps the deep one's low byte.
TEST(VideoSound, ADeepAndAShallowLayerAreSummedAt24Bits) {
  const std::string dir = svtest::ScratchDir();
  WriteDeep(fs::path(dir) / "deep.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, kDeepClicks);
  WriteShallow(fs::path(dir) / "shallow.wav", {{12000, 1000, 2}, {20000, -3, 32767}});
  const auto run = RunScenario(SoundScene({"deep.wav", "shallow.wav"}, "mix.wav"), dir);
  ASSERT_EQ(run.error, "");
  const DecodedVideo video = DecodeVideoFile(run.OutFile("mix.wav"));
  EXPECT_EQ(video.soundBits, 24);
  // 0x123456 (1193046) + 256000 = 1449046; -383 + 512 = 129.
  ExpectSound24(video, {{12000, 1449046, 129}, {20000, -768, 8388352}, {30000, 129, -8388608}});
}

// Sources of 16 bits give 16-bit files, as before: nothing is gained by
// more.
TEST(VideoSound, ShallowSourcesGive16BitFiles) {
  const std::string dir = svtest::ScratchDir();
  WriteShallow(fs::path(dir) / "shallow.wav", {{12000, 1000, -32768}});
  for (const char* file : {"out.wav", "out.mkv"}) {
    SCOPED_TRACE(file);
    const auto run = RunScenario(SoundScene({"shallow.wav"}, file), dir);
    ASSERT_EQ(run.error, "");
    const DecodedVideo video = DecodeVideoFile(run.OutFile(file));
    EXPECT_EQ(video.soundBits, 16);
    ASSERT_EQ(video.sound.size(), size_t(2 * kRate));
    EXPECT_EQ(video.sound[2 * 12000], 1000);
    EXPECT_EQ(video.sound[2 * 12000 + 1], -32768);
  }
}

// A click at 0.5 s of its source (frame 24000), on a layer whose offset is
// not on a frame: it is heard at the offset's nearest sample at 48 kHz
// (0.0104 s is 499.2 samples: 499), whatever the frame rate, not at a frame
// (at 30 fps 0.0104 s would be frame 0). Offsets on frames stay exact.
TEST(VideoSound, ALayerBetweenFramesIsHeardAtItsSample) {
  struct Case {
    json fps, offset;
    int sample; // where the click is heard
  };
  const Case cases[] = {
      {30, 0.0104, 24000 + 499},  {29.97, 0.0104, 24000 + 499}, {25, 0.123456, 24000 + 5926}, // 5925.888 samples
      {30, -0.0104, 24000 - 499}, // starting before the composition
      {30, "3f", 24000 + 4800},   // 0.1 s
      {30, 0.2, 24000 + 9600},    // on a frame
      {24, 0.0002, 24000 + 10},   // less than a frame: 9.6 samples
  };
  const std::string dir = svtest::ScratchDir();
  WriteShallow(fs::path(dir) / "click.wav", {{24000, 16384, -16384}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps.dump() + " fps, offset " + c.offset.dump());
    json doc = SoundScene({"click.wav"}, "click.wav.mkv");
    doc["comps"][0]["fps"] = c.fps;
    doc["comps"][0]["layers"][1]["offset"] = c.offset;
    const auto run = RunScenario(doc, dir);
    ASSERT_EQ(run.error, "");
    const DecodedVideo video = DecodeVideoFile(run.OutFile("click.wav.mkv"));
    ASSERT_GE(video.sound.size(), size_t(2 * kRate)); // 30 frames at 29.97 are 1.001 s
    std::vector<int> heard;
    for (size_t i = 0; i < video.sound.size() / 2; ++i)
      if (video.sound[2 * i] != 0) heard.push_back(int(i));
    EXPECT_EQ(heard, std::vector<int>{c.sample});
    EXPECT_EQ(video.sound[2 * size_t(c.sample)], 16384);
    EXPECT_EQ(video.sound[2 * size_t(c.sample) + 1], -16384);
  }
}

// The conversions between the mix's 24 bits and 16: to the nearest level,
// halves away from zero, clipped; and from a normalised sample to 24 bits.
TEST(VideoSound, SamplesRoundToTheNearestLevel) {
  struct Case {
    int32_t in;
    int16_t out;
  };
  const Case to16[] = {{0, 0},
                       {127, 0},
                       {128, 1},
                       {-128, -1},
                       {-127, 0},
                       {256000, 1000},
                       {8388607, 32767},
                       {8388480, 32767},
                       {8388479, 32767},
                       {-8388608, -32768},
                       {0x123456, 4660},
                       {-383, -1},
                       {INT32_MIN, -32768},
                       {INT32_MAX, 32767}};
  for (const Case& c : to16) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(svhost::Int24ToInt16(c.in), c.out);
  }
  EXPECT_EQ(svhost::SampleToInt24(0.5), 4194304);
  EXPECT_EQ(svhost::SampleToInt24(-1.0), -8388608);
  EXPECT_EQ(svhost::SampleToInt24(1.0), 8388607);
  EXPECT_EQ(svhost::SampleToInt24(1.5 / 8388608.0), 2);
  EXPECT_EQ(svhost::SampleToInt24(-1.5 / 8388608.0), -2);
}

} // namespace
