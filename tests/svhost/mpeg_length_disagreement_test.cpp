// An MP3 is as long as its stream decodes to. A length tag whose frame count
// disagrees with the stream (0, too small, too large) is reported, in the
// source's note, in project.json's messages and on standard error for
// `keys`, and the decoded length is used; a stream cut off before the bytes
// its tag counts is refused as damaged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "audio/audio_source.h"
#include "audio/synth.h"
#include "audio_test_files.h"
#include "scenario_run.h"
#include "test_paths.h"

namespace svhost {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

constexpr int64_t kFrames = 4 * 44100; // 4 s at 44.1 kHz: 153.1 MPEG frames of 1152, 155 with the delays

// 4 s of a tone at 44.1 kHz stereo as an MP3 of the given bit rate mode
// (libsndfile's writer tags its length: "Xing" at a variable rate, "Info" at
// a constant one). The tone is loud for its first second and quieter after,
// so that the first frame's bit rate alone would make a variable-rate file a
// fraction of its length.
std::string WriteMp3(const std::string& path, int bitrate_mode) {
  std::vector<float> samples(size_t(2 * kFrames));
  for (int64_t i = 0; i < kFrames; ++i)
    samples[size_t(2 * i)] = samples[size_t(2 * i + 1)] =
        float((i < 44100 ? 0.5 : 0.1) * std::sin(2 * M_PI * 440.0 * double(i) / 44100.0));
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) throw std::runtime_error(path + ": " + sf_strerror(nullptr));
  sf_command(file, SFC_SET_BITRATE_MODE, &bitrate_mode, sizeof bitrate_mode);
  sf_writef_float(file, samples.data(), kFrames);
  sf_close(file);
  return svtest::ReadBytes(path);
}

// The tagged frame count of an MP3.
uint32_t TaggedFrames(const std::string& mp3) {
  const size_t tag = mp3.find("Xing") != std::string::npos ? mp3.find("Xing") : mp3.find("Info");
  uint32_t frames = 0;
  for (int i = 0; i < 4; ++i) frames = frames << 8 | uint8_t(mp3.at(tag + 8 + size_t(i)));
  return frames;
}

// The last frame louder than a whisper, on the left.
int64_t LastSound(AudioSource& source) {
  std::vector<int16_t> out(size_t(2 * source.Frames()));
  source.ReadStereo16(0, source.Frames(), 44100, out.data());
  int64_t last = 0;
  for (int64_t i = 0; i < source.Frames(); ++i)
    if (std::abs(out[size_t(2 * i)]) > 1000) last = i;
  return last;
}

TEST(MpegLengthDisagreement, TheDecodedLengthIsUsedAndTheTagReported) {
  const std::string dir = svtest::ScratchDir();
  for (const int mode : {SF_BITRATE_MODE_VARIABLE, SF_BITRATE_MODE_CONSTANT}) {
    const std::string mp3 = WriteMp3(dir + "/song.mp3", mode);
    const uint32_t tagged = TaggedFrames(mp3);
    ASSERT_EQ(tagged, 155u) << "4 s, the encoder's and decoder's delays and the padding";
    const struct {
      const char* name;
      uint32_t frames;
    } cases[] = {{"a count of 0", 0}, {"15 of 155 frames", 15}, {"205 of 155 frames", 205}};
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(mode == SF_BITRATE_MODE_VARIABLE ? "Xing, " : "Info, ") + c.name);
      const std::string path = dir + "/tagged" + std::to_string(c.frames) + ".mp3";
      svtest::WriteBytes(path, svtest::WithTaggedFrames(mp3, c.frames));
      const auto source = AudioSource::Open(path);
      // What decodes: the 4 s, with at most the delays and the last frame's
      // padding more where the tag's count could not be used to cut them.
      EXPECT_GE(source->Frames(), kFrames);
      EXPECT_LE(source->Frames(), int64_t(tagged) * 1152);
      EXPECT_GT(LastSound(*source), kFrames - 4410) << "the tone is there to the end";
      EXPECT_THAT(source->LengthNote(), HasSubstr("audio file \"" + path + "\": its length tag counts " +
                                                  std::to_string(c.frames) + " MPEG frames ("));
      EXPECT_THAT(source->LengthNote(),
                  HasSubstr("but its stream decodes to " + std::to_string(source->Frames()) + " frames"));
    }
    // The tag as written agrees: nothing to report, and the length is exact.
    const auto agreeing = AudioSource::Open(dir + "/song.mp3");
    EXPECT_EQ(agreeing->Frames(), kFrames);
    EXPECT_EQ(agreeing->LengthNote(), "");
  }
}

TEST(MpegLengthDisagreement, TheTagIsReportedInProjectJsonAndByKeys) {
  const std::string dir = svtest::ScratchDir();
  const std::string path = dir + "/zero.mp3";
  svtest::WriteBytes(path, svtest::WithTaggedFrames(WriteMp3(dir + "/song.mp3", SF_BITRATE_MODE_VARIABLE), 0));
  const json doc = {{"items", {{{"id", "song"}, {"audio", "zero.mp3"}}}},
                    {"comps", {{{"id", "main"}, {"layers", {{{"name", "Music"}, {"source", "song"}}}}}}},
                    {"actions", json::array()}};
  const auto run = svtest::RunScenario(doc, dir);
  ASSERT_EQ(run.error, "");
  ASSERT_EQ(run.Messages().size(), 1u);
  EXPECT_THAT(run.Messages()[0], HasSubstr("its length tag counts 0 MPEG frames"));

  const std::string keys = dir + "/keys.json", err = dir + "/err.txt";
  ASSERT_EQ(svtest::RunCommand(svtest::SvhostExe() + " keys " + path + " --plugin " + svtest::WavecrestPlugin() +
                               " --kps 10 -o " + keys + " 2>" + err),
            0);
  EXPECT_THAT(svtest::ReadAll(err),
              HasSubstr("svhost: message: audio file \"" + path + "\": its length tag counts 0 MPEG frames"));
  const json out = json::parse(svtest::ReadAll(keys));
  EXPECT_GE(out["ranges"][0]["keyframes"].size(), 40u) << "keyframes for the whole 4 s, not the first 1.3 s";
}

TEST(MpegLengthDisagreement, AStreamCutBeforeTheBytesItsTagCountsIsRefused) {
  const std::string dir = svtest::ScratchDir();
  const std::string mp3 = WriteMp3(dir + "/song.mp3", SF_BITRATE_MODE_VARIABLE);
  const std::string path = dir + "/cut.mp3";
  svtest::WriteBytes(path, mp3.substr(0, mp3.size() / 2));
  try {
    AudioSource::Open(path);
    ADD_FAILURE() << "opened " << path;
  } catch (const AudioError& e) {
    EXPECT_THAT(e.what(), HasSubstr("\"" + path + "\": damaged or truncated: its length tag counts " +
                                    std::to_string(mp3.size()) + " bytes of MPEG stream but the file holds " +
                                    std::to_string(mp3.size() / 2)));
  }
}

} // namespace
} // namespace svhost
