// The "video" action's pictures and sound as they are when each plays:
// every layer at its own time, the exact range rule, the pixel shape, the
// audio switches as the actions left them, the mix's clipping reported, and
// no temporary file to be seen while the file is written.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "audio/wav_writer.h"
#include "render/png_file.h"
#include "scenario_run.h"
#include "test_paths.h"
#include "video/video_progress.h"
#include "video_file.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using svtest::DecodedVideo;
using svtest::DecodeVideoFile;
using svtest::RunScenario;

// A WAV of `seconds` of silence at 48 kHz with the given frames set to
// `level` on both sides.
void WriteClicks(const fs::path& path, double seconds, const std::vector<int>& frames, double level) {
  std::vector<float> samples(size_t(2 * std::lround(seconds * 48000)), 0.0f);
  for (int f : frames) samples[size_t(2 * f)] = samples[size_t(2 * f + 1)] = float(level);
  fs::create_directories(path.parent_path());
  svhost::synth::WriteWav(path.string(), samples, svhost::synth::Format{48000, 2}, svhost::synth::SampleType::kPcm16);
}

// A composition filled by a 64 x 48 test card (no effect), whose pixel
// (x, y) has blue = its source frame mod 256.
json CardScene(double fps, const json& card_offset, const json& action) {
  json doc = json::parse(R"({
    "items": [{"id": "card", "pattern": {"width": 64, "height": 48}}],
    "comps": [{"id": "main", "width": 64, "height": 48, "duration": 2,
      "layers": [{"name": "Card", "source": "card"}]}]})");
  doc["comps"][0]["fps"] = fps;
  doc["comps"][0]["layers"][0]["offset"] = card_offset;
  doc["actions"] = {action};
  return doc;
}

// The blue of pixel (10, 20) of each picture: the card's source frame.
std::vector<int> CardFrames(const DecodedVideo& video) {
  std::vector<int> frames;
  for (const auto& p : video.pictures) frames.push_back(p.rgba[(size_t(20) * size_t(video.width) + 10) * 4 + 2]);
  return frames;
}

TEST(VideoTiming, ATestCardWithoutEffectShowsItsFrameAtEachTime) {
  const std::string dir = svtest::ScratchDir();
  json doc =
      CardScene(30, "2f", {{"do", "video"}, {"from", "3f"}, {"to", "7f"}, {"file", "card.mkv"}, {"stamp", false}});
  doc["actions"].push_back({{"do", "preview"}, {"times", {"5f"}}, {"png", "card_%d.png"}, {"stamp", false}});
  const auto run = RunScenario(doc, dir);
  ASSERT_EQ(run.error, "");
  // Composition frames 3 to 6 are the card's frames 1 to 4 (it starts at 2f).
  EXPECT_EQ(CardFrames(DecodeVideoFile(run.OutFile("card.mkv"))), (std::vector<int>{1, 2, 3, 4}));
  const svhost::RgbaImage preview = svhost::ReadPng(run.OutFile("card_0.png"));
  const uint8_t* pixel = &preview.rgba[(size_t(20) * 64 + 10) * 4];
  EXPECT_EQ(int(pixel[0]), 10); // red: x
  EXPECT_EQ(int(pixel[1]), 20); // green: y
  EXPECT_EQ(int(pixel[2]), 3);  // blue: the card's frame at 5f
}

// At 29.97 frames a second frame k starts at k × 1001 / 30000 s: frame 30
// at 1.001 s, 32 at 1.0677 s, 33 at 1.1011 s. A video holds the frames at or
// after "from" and before "to", taken from the times as typed.
TEST(VideoTiming, FromAndToPickFramesExactlyAt2997) {
  struct Case {
    json from, to;
    std::vector<int> frames;
  };
  const Case cases[] = {
      {1.0012, 1.1, {31, 32}},         // frame 30 (1.001 s) is just before "from": left out
      {0.9, 1.0012, {27, 28, 29, 30}}, // frame 30 is just before "to": kept
      {1.001, 1.1, {30, 31, 32}},      // "from" at frame 30's time: frame 30 kept
      {0.9, 1.001, {27, 28, 29}},      // "to" at frame 30's time: frame 30 left out
      {"30f", "33f", {30, 31, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from.dump() + " to " + c.to.dump());
    const auto run = RunScenario(CardScene(
        29.97, 0, {{"do", "video"}, {"from", c.from}, {"to", c.to}, {"file", "range.mkv"}, {"stamp", false}}));
    ASSERT_EQ(run.error, "");
    EXPECT_EQ(CardFrames(DecodeVideoFile(run.OutFile("range.mkv"))), c.frames);
  }
}

TEST(VideoTiming, RangeRefusalsQuoteWhatWasTyped) {
  struct Case {
    json from, to;
    const char* error;
  };
  const Case cases[] = {
      {1.0012, 1.0013, "actions[0].to: \"to\" must come at least one frame after \"from\" (1.0012 s) (value 1.0013)"},
      {-0.0001, 1, "actions[0].from: the video cannot start before the composition (value -0.0001)"},
      {0, 2.0001, "actions[0].to: the video cannot end after the composition (2 s) (value 2.0001)"},
      {"31f", "31f", "actions[0].to: \"to\" must come at least one frame after \"from\" (31f) (value \"31f\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from.dump() + " to " + c.to.dump());
    const auto run =
        RunScenario(CardScene(29.97, 0, {{"do", "video"}, {"from", c.from}, {"to", c.to}, {"file", "range.mkv"}}));
    ASSERT_GE(run.error.size(), std::string(c.error).size()) << run.error;
    EXPECT_EQ(run.error.substr(run.error.size() - std::string(c.error).size()), c.error); // after the scenario's name
  }
}

// The file's pixels are shaped as the composition's, times the squeeze of
// a size of another shape. 64 x 48 pixels of 2:1 show as 128 x 48 (8:3):
// drawn into 32 x 48 pixels, each is 4 times as wide as high; into 64 x 24,
// square.
TEST(VideoTiming, PixelAspectIsTheFiles) {
  struct Case {
    json pixelAspect, size;
    int num, den;
  };
  const Case cases[] = {{nullptr, nullptr, 1, 1},
                        {{2, 1}, nullptr, 2, 1},
                        {{10, 11}, nullptr, 10, 11},
                        {{2, 1}, {32, 48}, 4, 1},
                        {{2, 1}, {64, 24}, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixelAspect.dump() + " " + c.size.dump());
    json doc = CardScene(30, 0, {{"do", "video"}, {"to", "2f"}, {"file", "shape.mkv"}});
    if (!c.pixelAspect.is_null()) doc["comps"][0]["pixelAspect"] = c.pixelAspect;
    if (!c.size.is_null()) doc["actions"][0]["size"] = c.size;
    const auto run = RunScenario(doc);
    ASSERT_EQ(run.error, "");
    const DecodedVideo video = DecodeVideoFile(run.OutFile("shape.mkv"));
    EXPECT_EQ(video.aspectNum, c.num);
    EXPECT_EQ(video.aspectDen, c.den);
  }
}

// Two layers of clicks; `actions` come before the video of 0 to 1 s.
DecodedVideo ClickVideo(const std::string& dir, const json& layers, const json& actions,
                        std::vector<std::string>* messages = nullptr) {
  WriteClicks(fs::path(dir) / "a.wav", 1.0, {24000, 36000}, 0.8);
  WriteClicks(fs::path(dir) / "b.wav", 1.0, {24000, 36000, 40000}, 0.8);
  json doc = json::parse(R"({
    "items": [{"id": "a", "audio": "a.wav"}, {"id": "b", "audio": "b.wav"},
              {"id": "plate", "solid": {"width": 32, "height": 18, "color": [255, 0, 0, 0]}}],
    "comps": [{"id": "main", "width": 32, "height": 18, "fps": 30, "duration": 1}]})");
  doc["comps"][0]["layers"] = layers;
  doc["actions"] = actions;
  doc["actions"].push_back({{"do", "video"}, {"file", "clicks.mkv"}});
  const auto run = RunScenario(doc, dir);
  EXPECT_EQ(run.error, "");
  if (messages) *messages = run.Messages();
  return DecodeVideoFile(run.OutFile("clicks.mkv"));
}

TEST(VideoTiming, AudioSwitchedOnBeforeTheVideoIsHeard) {
  const json layers = json::parse(R"([{"name": "Plate", "source": "plate"},
                                      {"name": "A", "source": "a", "flags": {"audio": false}}])");
  const std::string dir = svtest::ScratchDir();
  const DecodedVideo silent = ClickVideo(dir, layers, json::array());
  EXPECT_EQ(silent.soundCodec, "");
  const DecodedVideo heard =
      ClickVideo(dir, layers, {{{"do", "setFlag"}, {"layer", "A"}, {"flag", "audio"}, {"value", true}}});
  EXPECT_EQ(heard.soundCodec, "flac");
  ASSERT_EQ(heard.sound.size(), 2u * 48000u);
  EXPECT_EQ(heard.sound[2 * 24000], 26214); // 0.8 of full scale
  EXPECT_EQ(heard.sound[2 * 36000 + 1], 26214);
  const DecodedVideo off =
      ClickVideo(dir, json::parse(R"([{"name": "Plate", "source": "plate"}, {"name": "A", "source": "a"}])"),
                 {{{"do", "setFlag"}, {"layer", "A"}, {"flag", "audio"}, {"value", false}}});
  EXPECT_EQ(off.soundCodec, "");
}

// Two clicks at 0.8 on both layers sum past full scale; B's third alone
// does not. The sum is clipped, and the run says how much and where.
TEST(VideoTiming, ClippedMixIsReported) {
  const std::string dir = svtest::ScratchDir();
  std::vector<std::string> messages;
  const DecodedVideo video = ClickVideo(dir, json::parse(R"([{"name": "Plate", "source": "plate"},
      {"name": "A", "source": "a"}, {"name": "B", "source": "b"}])"),
                                        json::array(), &messages);
  ASSERT_EQ(video.sound.size(), 2u * 48000u);
  EXPECT_EQ(video.sound[2 * 24000], 32767);
  EXPECT_EQ(video.sound[2 * 36000 + 1], 32767);
  EXPECT_EQ(video.sound[2 * 40000], 26214);
  EXPECT_EQ(messages, std::vector<std::string>{"video \"clicks.mkv\": the sound is clipped in 4 of 96000 samples, "
                                               "from 0.5 s to 0.75 s into the file (the layers' sum passes full "
                                               "scale)"});
}

TEST(VideoTiming, NoTemporaryFileIsSeenWhileTheVideoIsWritten) {
  const std::string dir = svtest::ScratchDir();
  const json doc = CardScene(30, 0, {{"do", "video"}, {"file", "clip.mkv"}});
  const std::string file = svtest::WriteJson((fs::path(dir) / "scenario.json").string(), doc);
  const fs::path out = fs::path(dir) / "out";
  fs::create_directories(out);
  svhost::Host host;
  svhost::Scenario scenario = svhost::Scenario::Load(file);
  scenario.Build(host);
  std::vector<std::string> seen;
  int frames = 0;
  host.project().info.onText = [&](const std::string&) {
    if (++frames != 30) return;
    for (const auto& entry : fs::directory_iterator(out)) seen.push_back(entry.path().filename().string());
  };
  svhost::ActionContext ctx{host, scenario.Directory(), out.string()};
  scenario.Run(ctx);
  EXPECT_EQ(seen, std::vector<std::string>{}); // half-way, the file being written has no name
  EXPECT_TRUE(fs::exists(out / "clip.mkv"));
}

TEST(VideoTiming, ProgressTellsFramesASecondAndTimeLeft) {
  struct Case {
    int64_t done, total;
    double elapsed;
    const char* text;
  };
  const Case cases[] = {
      {23, 100, 0.561, "(23/100) video 23/100 frames, 41 fps, 2 s left"}, // 77 / 41 = 1.88 s
      {1, 100, 0.0, "(1/100) video 1/100 frames"},                        // no pace yet
      {3, 30, 2.0, "(3/30) video 3/30 frames, 1.5 fps, 18 s left"},
      {10, 18010, 1.0, "(10/18010) video 10/18010 frames, 10 fps, 30 min 0 s left"},
      {100, 100, 4.0, "(100/100) video 100/100 frames, 25 fps, 0 s left"},
  };
  for (const Case& c : cases) EXPECT_EQ(svhost::VideoProgressText(c.done, c.total, c.elapsed), c.text);
}

} // namespace
