// The "video" action's formats: ProRes 4444 with alpha and 422 HQ in .mov,
// PNG sequences, sound alone in .wav, an .mp4 whose index comes first, GIF
// pictures with a palette of their own, and parts rendered by "from" and
// "to" that join into the whole.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "audio/wav_writer.h"
#include "output/output_file.h"
#include "output/run_files.h"
#include "render/png_file.h"
#include "scenario_run.h"
#include "test_paths.h"
#include "video_file.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using svtest::DecodedVideo;
using svtest::DecodeVideoFile;
using svtest::RunScenario;

// 0.5 s of a click at 0.5 of full scale every 2400 frames, at 48 kHz.
void WriteTicks(const fs::path& path) {
  // Half a second at 48 kHz is 24000 frames, stored as interleaved left/right pairs, so the buffer
  // holds 48000 floats.
  std::vector<float> samples(2 * 24000, 0.0f);
  // Frames 0, 2400, …, 21600 each get a click on both channels: ten clicks, every 0.05 s, with
  // silence everywhere else.
  for (size_t f = 0; f < 24000; f += 2400) samples[2 * f] = samples[2 * f + 1] = 0.5f;
  fs::create_directories(path.parent_path());
  svhost::synth::WriteWav(path.string(), samples, svhost::synth::Format{48000, 2}, svhost::synth::SampleType::kPcm16);
}

// A 64 x 48 composition, 0.5 s at `fps`: a red 32 x 24 solid in its middle
// over nothing, the ticks, and the video action given.
json RedSquareScene(const std::string& dir, double fps, const json& action) {
  // The ticks are written into the scenario's directory, where the "ticks.wav" item is looked up
  // relative to it.
  WriteTicks(fs::path(dir) / "ticks.wav");
  json doc = json::parse(R"({
    "items": [{"id": "ticks", "audio": "ticks.wav"},
              {"id": "red", "solid": {"width": 32, "height": 24, "color": [255, 255, 0, 0]}}],
    "comps": [{"id": "main", "width": 64, "height": 48, "duration": 0.5,
      "layers": [{"name": "Red", "source": "red"}, {"name": "Ticks", "source": "ticks"}]}]})");
  // The frame rate is the only composition setting left open, so callers can use whole or
  // fractional rates such as 29.97.
  doc["comps"][0]["fps"] = fps;
  doc["actions"] = {action};
  return doc;
}

// Returns the RGBA bytes of pixel (x, y) in one decoded picture. `at` checks the picture index,
// but x and y must already lie inside the frame.
const uint8_t* Pixel(const DecodedVideo& video, size_t picture, int x, int y) {
  return &video.pictures.at(picture).rgba[(size_t(y) * size_t(video.width) + size_t(x)) * 4];
}

// The red solid is centred, so it covers x 16 to 47 and y 12 to 35. Pixel (3, 3) lies outside it
// and (32, 24) inside it.
TEST(VideoFormats, Prores4444KeepsTheEmptyAreasTransparent) {
  const std::string dir = svtest::ScratchDir();
  const auto run = RunScenario(RedSquareScene(dir, 30, {{"do", "video"}, {"file", "alpha.mov"}}), dir);
  ASSERT_EQ(run.error, "");
  const DecodedVideo video = DecodeVideoFile(run.OutFile("alpha.mov"));
  EXPECT_EQ(video.videoCodec, "prores");
  // `rfind(..., 0) == 0` is a prefix test, so any bit depth of the yuva444p family passes.
  EXPECT_EQ(video.pixelFormat.rfind("yuva444p", 0), 0u) << video.pixelFormat;
  EXPECT_EQ(video.soundCodec, "pcm_s16le");
  // 0.5 s at 30 fps gives 15 pictures.
  ASSERT_EQ(video.pictures.size(), 15u);
  const uint8_t* corner = Pixel(video, 0, 3, 3);
  EXPECT_EQ(int(corner[3]), 0); // nothing there: clear
  const uint8_t* middle = Pixel(video, 0, 32, 24);
  EXPECT_EQ(int(middle[3]), 255);
  EXPECT_NEAR(middle[0], 255, 3);
  EXPECT_NEAR(middle[1], 0, 3);
  EXPECT_NEAR(middle[2], 0, 3);
  // Stereo sound for 0.5 s at 48 kHz is 2 × 24000 samples.
  ASSERT_EQ(video.sound.size(), 2u * 24000u);
  // The tick at frame 2400 has the value 0.5, which 16-bit PCM stores as 0.5 × 32768 = 16384.
  EXPECT_EQ(video.sound[2 * 2400], 16384); // PCM: the samples as they are
}

TEST(VideoFormats, Prores422HqIsOpaque) {
  const std::string dir = svtest::ScratchDir();
  const auto run =
      RunScenario(RedSquareScene(dir, 30, {{"do", "video"}, {"file", "edit.mov"}, {"codec", "prores422hq"}}), dir);
  ASSERT_EQ(run.error, "");
  const DecodedVideo video = DecodeVideoFile(run.OutFile("edit.mov"));
  EXPECT_EQ(video.videoCodec, "prores");
  // The 422 HQ format has no alpha plane, so the corner where nothing is drawn comes out opaque.
  EXPECT_EQ(video.pixelFormat, "yuv422p10le");
  const uint8_t* corner = Pixel(video, 0, 3, 3);
  EXPECT_EQ(int(corner[3]), 255);
  EXPECT_NEAR(corner[0], 0, 3); // the black background
}

TEST(VideoFormats, PngSequenceNamesEachCompositionFrame) {
  const std::string dir = svtest::ScratchDir();
  // "3f" and "6f" count composition frames. "to" is exclusive, so frames 3, 4 and 5 are rendered.
  const auto run = RunScenario(
      RedSquareScene(dir, 30, {{"do", "video"}, {"file", "frames/f_%04d.png"}, {"from", "3f"}, {"to", "6f"}}), dir);
  ASSERT_EQ(run.error, "");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(run.outDir) / "frames"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // Each file is named by its composition frame number, not by its position in the sequence, so
  // the first one is f_0003 and not f_0000.
  EXPECT_EQ(names, (std::vector<std::string>{"f_0003.png", "f_0004.png", "f_0005.png"}));
  const svhost::RgbaImage image = svhost::ReadPng(run.OutFile("frames/f_0004.png"));
  ASSERT_EQ(image.width, 64);
  // Byte `(y * 64 + x) * 4 + 3` is the alpha of pixel (3, 3), which lies outside the red solid.
  EXPECT_EQ(int(image.rgba[(3 * 64 + 3) * 4 + 3]), 0); // clear where nothing is
  const uint8_t* middle = &image.rgba[(24 * 64 + 32) * 4];
  EXPECT_EQ((std::vector<int>{middle[0], middle[1], middle[2], middle[3]}), (std::vector<int>{255, 0, 0, 255}));
}

// With "to" at 6f, the pattern f_%d.png would produce f_0 to f_5. f_4 already exists as a
// registered input, so the whole action must fail before any frame is written.
TEST(VideoFormats, PngSequenceOverAnInputIsRefusedAsAWhole) {
  const std::string dir = svtest::ScratchDir();
  const std::string file =
      svtest::WriteJson((fs::path(dir) / "scenario.json").string(),
                        RedSquareScene(dir, 30, {{"do", "video"}, {"file", "f_%d.png"}, {"to", "6f"}}));
  const fs::path out = fs::path(dir) / "out";
  fs::create_directories(out);
  // The file's contents do not matter; it only needs to exist at the path the sequence would take.
  std::ofstream(out / "f_4.png") << "an input";
  svhost::RunFiles files;
  // Registering the file as an input is what makes the action treat it as protected, beyond merely
  // existing.
  files.AddInput((out / "f_4.png").string(), "the image");
  svhost::Host host;
  svhost::Scenario scenario = svhost::Scenario::Load(file);
  scenario.Build(host);
  // The context is built by hand, instead of through RunScenario, so that it can carry this input
  // registry.
  svhost::ActionContext ctx{host, scenario.Directory(), out.string(), &files};
  try {
    scenario.Run(ctx);
    ADD_FAILURE() << "not refused";
  } catch (const std::exception& e) {
    const std::string expected = "actions[0]: " + (out / "f_4.png").string() +
                                 ": the PNG sequence would overwrite the image; choose another file";
    const std::string what = e.what();
    ASSERT_GE(what.size(), expected.size()) << what;
    // Only the end of the message is compared, because something may be put in front of the
    // "actions[0]" part.
    EXPECT_EQ(what.substr(what.size() - expected.size()), expected);
  }
  size_t entries = 0;
  // Only the input file should remain in the directory.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out)) ++entries;
  EXPECT_EQ(entries, 1u); // not one frame written
}

TEST(VideoFormats, WavIsTheSoundAlone) {
  const std::string dir = svtest::ScratchDir();
  // A plain number for "from" is in seconds: 0.1 s is source frame 4800.
  const auto run = RunScenario(RedSquareScene(dir, 30, {{"do", "video"}, {"file", "mix.wav"}, {"from", 0.1}}), dir);
  ASSERT_EQ(run.error, "");
  const DecodedVideo sound = DecodeVideoFile(run.OutFile("mix.wav"));
  EXPECT_EQ(sound.videoCodec, "");
  EXPECT_EQ(sound.soundCodec, "pcm_s16le");
  // From 0.1 s to 0.5 s is 0.4 s, which is 19200 frames at 48 kHz.
  ASSERT_EQ(sound.sound.size(), 2u * 19200u); // 0.1 s to 0.5 s
  std::vector<int16_t> expected(2 * 19200, 0);
  // Output frame f plays source frame 4800 + f. The source ticks at 7200 to 21600 land on output
  // frames 2400, 4800, …, 16800.
  for (size_t f = 2400; f < 19200; f += 2400) expected[2 * f] = expected[2 * f + 1] = 16384; // ticks from 0.15 s
  // Source frame 4800 is itself a tick (2 × 2400), so it is heard at output frame 0.
  expected[2 * 0] = expected[1] = 16384;                                                     // the tick at 0.1 s
  EXPECT_TRUE(sound.sound == expected);
}

// The top-level boxes of an MP4 file, in order.
std::vector<std::string> TopBoxes(const std::string& path) {
  // Each box starts with a big-endian 32-bit size and a four-letter type. The reader skips over
  // each body without reading it.
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> boxes;
  for (;;) {
    unsigned char head[8];
    if (!in.read(reinterpret_cast<char*>(head), 8)) break;
    uint64_t size = uint64_t(head[0]) << 24 | uint64_t(head[1]) << 16 | uint64_t(head[2]) << 8 | head[3];
    // The type is recorded before its size is checked, so a box that stops the walk still appears
    // in the list.
    boxes.emplace_back(reinterpret_cast<char*>(head + 4), 4);
    // A size of 1 means a 64-bit size follows the type. That size counts all 16 header bytes, so
    // 16 are subtracted before skipping.
    if (size == 1) {
      unsigned char large[8];
      in.read(reinterpret_cast<char*>(large), 8);
      size = 0;
      for (unsigned char b : large) size = size << 8 | b;
      in.seekg(std::streamoff(size - 16), std::ios::cur);
    } else {
      // A size of 0 (box runs to end of file) or any size below the 8-byte header cannot be
      // skipped, so the walk stops there.
      if (size < 8) break;
      in.seekg(std::streamoff(size - 8), std::ios::cur);
    }
  }
  return boxes;
}

TEST(VideoFormats, Mp4IndexComesFirst) {
  const std::string dir = svtest::ScratchDir();
  const auto run = RunScenario(
      RedSquareScene(dir, 30, {{"do", "video"}, {"file", "web.mp4"}, {"bitrate", 400000}, {"preset", "fast"}}), dir);
  ASSERT_EQ(run.error, "");
  const std::vector<std::string> boxes = TopBoxes(run.OutFile("web.mp4"));
  // "moov" holds the index and "mdat" the coded data. Both must be present for the order check to
  // mean anything.
  const auto moov = std::find(boxes.begin(), boxes.end(), "moov"), mdat = std::find(boxes.begin(), boxes.end(), "mdat");
  ASSERT_NE(moov, boxes.end());
  ASSERT_NE(mdat, boxes.end());
  EXPECT_LT(moov - boxes.begin(), mdat - boxes.begin()) << "the index before the data";
  EXPECT_EQ(DecodeVideoFile(run.OutFile("web.mp4")).pictures.size(), 15u);
}

TEST(VideoFormats, Mp4ChoicesAreChecked) {
  struct Case {
    json action;
    const char* error;
  };
  // Each case must fail with an error containing the given text. The error begins at the field it
  // concerns.
  const Case cases[] = {
      {{{"file", "a.mp4"}, {"bitrate", 100}}, "actions[0].bitrate: "},
      {{{"file", "a.mp4"}, {"bitrate", 400000}, {"quality", 20}}, "actions[0].bitrate: give \"quality\" or"},
      {{{"file", "a.mp4"}, {"preset", "quick"}}, "actions[0].preset: a preset is one of x264's"},
      {{{"file", "a.mkv"}, {"preset", "fast"}}, "actions[0].preset: only .mp4 files have"},
      {{{"file", "a.mp4"}, {"codec", "prores422hq"}}, "actions[0].codec: only .mov files have a codec choice"},
      {{{"file", "a.mov"}, {"codec", "h264"}}, "actions[0].codec: a .mov codec is"},
      {{{"file", "f_%d.png"}, {"size", {32, 24}}}, "actions[0].size: a PNG sequence is drawn at the composition's"},
      {{{"file", "f_%d.png"}, {"quality", 20}}, "actions[0].quality: only .mp4 files have"},
      {{{"file", "f_%d_%d.png"}}, "actions[0].file: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action.dump());
    const std::string dir = svtest::ScratchDir();
    // Every case is a video action, so "do" is added here and left out of the table.
    json action = c.action;
    action["do"] = "video";
    const auto run = RunScenario(RedSquareScene(dir, 30, action), dir);
    EXPECT_NE(run.error.find(c.error), std::string::npos) << run.error;
    // A refused action must not leave even a partial file in the output directory.
    EXPECT_TRUE(fs::is_empty(run.outDir));
  }
}

// A GIF's palette is made for its picture: a grey plate stays its grey, a
// test card's gradients come out close to their colours.
TEST(VideoFormats, GifColoursAreThePictures) {
  const std::string dir = svtest::ScratchDir();
  const json doc = json::parse(R"({
    "items": [{"id": "grey", "solid": {"width": 64, "height": 48, "color": [255, 128, 128, 128]}},
              {"id": "card", "pattern": {"width": 64, "height": 48}}],
    "comps": [{"id": "main", "width": 128, "height": 48, "fps": 10, "duration": 0.2,
      "layers": [{"name": "Grey", "source": "grey", "transform": {"position": [32, 24]}},
                 {"name": "Card", "source": "card", "transform": {"position": [96, 24]}}]}],
    "actions": [{"do": "video", "file": "look.gif"}]})");
  const auto run = RunScenario(doc, dir);
  ASSERT_EQ(run.error, "");
  const DecodedVideo video = DecodeVideoFile(run.OutFile("look.gif"));
  // 0.2 s at 10 fps gives 2 pictures. Picture 1 is the one checked.
  ASSERT_EQ(video.pictures.size(), 2u);
  double card_error = 0;
  int grey_off = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 128; ++x) {
      const uint8_t* p = Pixel(video, 1, x, y);
      if (x < 64) {
        // grey_off keeps the largest difference from 128 over the red, green and blue channels of
        // the left half.
        for (int c = 0; c < 3; ++c) grey_off = std::max(grey_off, std::abs(p[c] - 128));
      } else {
        // The expected card level at (x, y) in picture 1 is red x − 64, green y and blue 1, with x
        // counted from the card's left edge.
        card_error += std::abs(p[0] - (x - 64)) + std::abs(p[1] - y) + std::abs(p[2] - 1); // card frame 1
      }
    }
  EXPECT_LE(grey_off, 1); // grey 128 stays 128
  // The summed error is divided by all 64 × 48 × 3 channel values, giving a mean per level.
  EXPECT_LT(card_error / (64 * 48 * 3), 3.0) << "mean error in levels";
}

// Parts rendered by "from" and "to" at 29.97 frames a second hold the
// whole's pictures and sound, in order, with nothing lost or doubled.
TEST(VideoFormats, PartsJoinIntoTheWhole) {
  // The same split is checked in both the Matroska and the QuickTime container.
  for (const char* file : {"clip.mkv", "clip.mov"}) {
    SCOPED_TRACE(file);
    const std::string dir = svtest::ScratchDir();
    json doc = RedSquareScene(dir, 29.97, {{"do", "video"}, {"file", std::string("whole_") + file}});
    doc["items"].push_back({{"id", "card"}, {"pattern", {{"width", 64}, {"height", 48}}}});
    doc["comps"][0]["layers"].push_back({{"name", "Card"}, {"source", "card"}});
    doc["actions"].push_back({{"do", "video"}, {"file", std::string("a_") + file}, {"to", 0.2}});
    doc["actions"].push_back({{"do", "video"}, {"file", std::string("b_") + file}, {"from", 0.2}});
    const auto run = RunScenario(doc, dir);
    ASSERT_EQ(run.error, "");
    const DecodedVideo whole = DecodeVideoFile(run.OutFile(std::string("whole_") + file));
    const DecodedVideo a = DecodeVideoFile(run.OutFile(std::string("a_") + file));
    const DecodedVideo b = DecodeVideoFile(run.OutFile(std::string("b_") + file));
    // At 29.97 fps, frame 15 would start at 0.5005 s, which is past the 0.5 s duration.
    ASSERT_EQ(whole.pictures.size(), 15u); // frames 0 to 14 (14 at 0.467 s)
    ASSERT_EQ(a.pictures.size(), 6u);      // 0 to 5 (5 at 0.1668 s, 6 at 0.2002 s)
    // "from" 0.2 starts at frame 6, the first frame at or after 0.2 s, and runs through frame 14.
    ASSERT_EQ(b.pictures.size(), 9u);
    for (size_t i = 0; i < 15; ++i) {
      SCOPED_TRACE(i);
      // Picture i of the whole must match picture i of part a for i below 6, and picture i − 6 of
      // part b after that.
      EXPECT_TRUE(whole.pictures[i].rgba == (i < 6 ? a.pictures[i] : b.pictures[i - 6]).rgba);
    }
    // The sound of part a followed by the sound of part b must be exactly the whole sound, with no
    // samples lost or doubled at the cut.
    std::vector<int16_t> joined = a.sound;
    joined.insert(joined.end(), b.sound.begin(), b.sound.end());
    EXPECT_EQ(joined.size(), whole.sound.size());
    EXPECT_TRUE(joined == whole.sound);
  }
}

} // namespace
