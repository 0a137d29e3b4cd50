// The "video" action: frames as `preview` draws them, the composition's
// sound mixed at its offsets, sound and picture in step in an .mp4, and the
// refusals that come before any frame is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "audio/wav_writer.h"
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

// A WAV of `seconds` of silence at `rate` with the given [frame, left, right]
// samples (as fractions of full scale) set.
std::string WriteClicks(const fs::path& path, int rate, double seconds,
                        const std::vector<std::array<double, 3>>& clicks) {
  // Samples are interleaved left, right, so the buffer holds two floats a frame: 1.0 s at 48000
  // gives 96000 floats. Each click's frame must lie below the rounded length, since it indexes
  // this buffer directly.
  std::vector<float> samples(size_t(2 * std::lround(seconds * rate)), 0.0f);
  for (const auto& c : clicks) {
    // A click at frame f sets index 2f (left) and 2f + 1 (right). Every other sample stays 0, so a
    // click stands alone in silence.
    samples[size_t(2 * c[0])] = float(c[1]);
    samples[size_t(2 * c[0] + 1)] = float(c[2]);
  }
  fs::create_directories(path.parent_path());
  // The fractions are stored as 16-bit PCM. The mix test below reads 0.5 back as 16384 and −0.25
  // as −8192.
  svhost::synth::WriteWav(path.string(), samples, svhost::synth::Format{rate, 2}, svhost::synth::SampleType::kPcm16);
  return path.string();
}

// Returns a file's bytes unchanged (binary mode), so the interrupted-render test can compare the
// earlier clip exactly.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A small composition of everything preview draws: a 3D test card turning
// and fading, a solid with Wavecrest's spectrum picture over the music.
json FrameScene(const std::string& dir) {
  // A click every 4410 frames at 44100 Hz is one every 0.1 s: ten clicks in the scene's one
  // second. They give Wavecrest's spectrum something to move with.
  std::vector<std::array<double, 3>> beats;
  for (int i = 0; i < 10; ++i) beats.push_back({double(i * 4410), 0.9, 0.9});
  WriteClicks(fs::path(dir) / "beats.wav", 44100, 1.0, beats);
  // The plug-in's path is spliced in between two raw literals. The preview times 3f, 4f and 5f are
  // the frames the video from 3f to 6f draws, so the two actions can be compared picture by
  // picture.
  return json::parse(R"({
    "items": [{"id": "beats", "audio": "beats.wav"},
              {"id": "card", "pattern": {"width": 64, "height": 48}},
              {"id": "plate", "solid": {"width": 160, "height": 90, "color": [255, 20, 30, 40]}}],
    "comps": [{"id": "main", "width": 160, "height": 90, "fps": 30, "duration": 1,
      "layers": [
        {"name": "Card", "source": "card", "flags": {"threeD": true},
         "transform": {"position": [80, 45, 0], "rotationY": {"keyframes": [[0, 0], [1, 60]]},
                       "opacity": {"value": 100, "expression": "40 + time * 120"}}},
        {"name": "Viz", "source": "plate", "effects": [{"plugin": ")" +
                     svtest::WavecrestPlugin() + R"(", "params": {"1": "Beats"}}]},
        {"name": "Beats", "source": "beats"}]}],
    "actions": [
      {"do": "preview", "times": ["3f", "4f", "5f"], "png": "preview_%d.png", "stamp": false},
      {"do": "video", "from": "3f", "to": "6f", "file": "frames.mkv"}]})");
}

TEST(VideoAction, LosslessFramesAreThePreviewPictures) {
  const std::string dir = svtest::ScratchDir();
  const auto run = RunScenario(FrameScene(dir), dir);
  ASSERT_EQ(run.error, "");
  const DecodedVideo video = DecodeVideoFile(run.OutFile("frames.mkv"));
  EXPECT_EQ(video.videoCodec, "ffv1");
  EXPECT_EQ(video.soundCodec, "flac");
  ASSERT_EQ(video.width, 160);
  ASSERT_EQ(video.height, 90);
  ASSERT_EQ(video.pictures.size(), 3u); // frames 3, 4 and 5: "to" is not included
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("picture " + std::to_string(i));
    // Picture times count from the file's start, not the composition's: frame 3 is at 0 s, frame 4
    // at 1/30 s.
    EXPECT_NEAR(video.pictures[i].seconds, double(i) / 30.0, 1e-3);
    const svhost::RgbaImage preview = svhost::ReadPng(run.OutFile("preview_" + std::to_string(i) + ".png"));
    // FFV1 is lossless, so each picture must equal its preview PNG byte for byte, not just come
    // close.
    EXPECT_TRUE(video.pictures[i].rgba == preview.rgba);
  }
  // The pictures move (the card's frame number, its turn, the spectrum).
  EXPECT_FALSE(video.pictures[0].rgba == video.pictures[1].rgba);
}

// Three audio layers: A from 0.5 s, B from 0.1 s, C loud but with its audio
// switch off. The file covers 0.2 s to 1.2 s.
TEST(VideoAction, SoundIsTheLayersMixedAtTheirOffsets) {
  const std::string dir = svtest::ScratchDir();
  // A's click sits at frame 12000 of 48000, i.e. 0.25 s into its source. Its left and right differ
  // so a swapped channel would show.
  WriteClicks(fs::path(dir) / "a.wav", 48000, 1.0, {{12000, 0.5, -0.25}});
  // B's click is at frame 24000, 0.5 s into its source.
  WriteClicks(fs::path(dir) / "b.wav", 48000, 1.0, {{24000, 0.25, 0.25}});
  std::vector<std::array<double, 3>> loud;
  // C is loud throughout, with a click every 7 frames. Any sample of it in the mix would break the
  // all-silent expectation, which proves its audio switch keeps it out.
  for (int f = 0; f < 48000; f += 7) loud.push_back({double(f), 0.9, 0.9});
  WriteClicks(fs::path(dir) / "c.wav", 48000, 1.0, loud);
  const json doc = json::parse(R"({
    "items": [{"id": "a", "audio": "a.wav"}, {"id": "b", "audio": "b.wav"}, {"id": "c", "audio": "c.wav"},
              {"id": "plate", "solid": {"width": 32, "height": 18, "color": [255, 0, 0, 0]}}],
    "comps": [{"id": "main", "width": 32, "height": 18, "fps": 30, "duration": 2,
      "layers": [{"name": "Plate", "source": "plate"},
                 {"name": "A", "source": "a", "offset": 0.5},
                 {"name": "B", "source": "b", "offset": "3f"},
                 {"name": "C", "source": "c", "flags": {"audio": false}}]}],
    "actions": [{"do": "video", "from": 0.2, "to": 1.2, "file": "mix.mkv"}]})");
  const auto run = RunScenario(doc, dir);
  ASSERT_EQ(run.error, "");
  const DecodedVideo video = DecodeVideoFile(run.OutFile("mix.mkv"));
  EXPECT_EQ(video.sampleRate, 48000);
  // A start of 0 means the sound begins with the first picture.
  EXPECT_EQ(video.soundStart, 0.0);
  ASSERT_EQ(video.sound.size(), 2u * 48000u); // 1 s
  // A's click at 0.25 s of its source plays at 0.75 s, 0.55 s into the
  // file; B's at 0.5 s plays at 0.6 s, 0.4 s into the file.
  std::vector<int16_t> expected(2 * 48000, 0);
  // A plays from 0.5 s, so its click sounds at 0.75 s, 0.55 s after the file's start at 0.2 s:
  // 0.55 × 48000 = 26400. The values 0.5 and −0.25 of full scale become 16384 and −8192.
  expected[2 * 26400] = 16384;
  expected[2 * 26400 + 1] = -8192;
  // B's offset "3f" at 30 fps is 0.1 s, so its click is at 0.6 s, 0.4 s into the file: 0.4 × 48000
  // = 19200.
  expected[2 * 19200] = 8192;
  expected[2 * 19200 + 1] = 8192;
  EXPECT_TRUE(video.sound == expected);
  // The comparison above cannot say where the vectors differ. This loop reports only the first
  // mismatching sample, to keep a failure readable.
  for (size_t i = 0; i < video.sound.size(); ++i)
    if (video.sound[i] != expected[i]) {
      ADD_FAILURE() << "first difference at sample " << i << ": " << video.sound[i] << " instead of " << expected[i];
      break;
    }
}

TEST(VideoAction, SoundAtAnotherRateIsResampledToTheFilesRate) {
  const std::string dir = svtest::ScratchDir();
  // Frame 22050 at 44100 Hz is 0.5 s.
  WriteClicks(fs::path(dir) / "click.wav", 44100, 1.0, {{22050, 0.8, 0.8}}); // 0.5 s
  const json doc = json::parse(R"({
    "items": [{"id": "click", "audio": "click.wav"},
              {"id": "plate", "solid": {"width": 32, "height": 18, "color": [255, 0, 0, 0]}}],
    "comps": [{"id": "main", "width": 32, "height": 18, "fps": 30, "duration": 1,
      "layers": [{"name": "Plate", "source": "plate"}, {"name": "Click", "source": "click"}]}],
    "actions": [{"do": "video", "from": 0.2, "to": 1, "file": "click.mkv"}]})");
  const auto run = RunScenario(doc, dir);
  ASSERT_EQ(run.error, "");
  const DecodedVideo video = DecodeVideoFile(run.OutFile("click.mkv"));
  // The file's sound is 48000 Hz although the source is 44100. 0.2 s to 1 s is 0.8 s, and 0.8 ×
  // 48000 = 38400 frames.
  ASSERT_EQ(video.sound.size(), 2u * 38400u);
  size_t loudest = 0;
  // Stepping by 2 visits only left samples. Resampling may spread the click over neighbours, so
  // the test looks for the peak rather than an exact sample.
  for (size_t i = 0; i < video.sound.size(); i += 2)
    if (std::abs(video.sound[i]) > std::abs(video.sound[loudest])) loudest = i;
  EXPECT_EQ(loudest / 2, 14400u); // (0.5 − 0.2) × 48000
}

// A white flash whose opacity is Wavecrest's Output of a trigger on noise
// bursts, rendered into an .mp4 and a lossless .mkv: in the decoded .mp4
// (AAC's priming and x264's reordering taken off by the container's
// timing) each burst sounds where it was put and the flash lights up on
// the same picture time as in the lossless file.
struct Onsets {
  // Onset times in seconds on the decoded file's timeline: bursts heard, and flashes seen.
  std::vector<double> sounds, flashes;
};

// Where the sound first passes half scale and where the middle pixel first
// turns bright, each after at least a quarter second of the opposite.
Onsets FindOnsets(const DecodedVideo& video) {
  Onsets o;
  // With last at −1, the first loud sample at any t ≥ 0 always starts an onset.
  double last = -1;
  for (size_t i = 0; i < video.sound.size(); i += 2)
    if (std::abs(video.sound[i]) > 16384) {
      // soundStart is added so times follow the container's timing, where the sound need not start
      // at 0.
      const double t = video.soundStart + double(i / 2) / video.sampleRate;
      if (t - last > 0.25) o.sounds.push_back(t);
      // last moves on at every loud sample, so samples inside one burst never open a new onset. A
      // new one needs more than 0.25 s without a loud sample.
      last = t;
    }
  bool bright = false;
  for (const auto& p : video.pictures) {
    // Byte offset of the centre pixel's first channel at 4 bytes a pixel. For 320 × 180 it is (90
    // × 320 + 160) × 4 = 115840.
    const size_t middle = (size_t(video.height / 2) * size_t(video.width) + size_t(video.width / 2)) * 4;
    const bool now = p.rgba[middle] > 128;
    // A flash is counted on each dark-to-bright step, at that picture's time.
    if (now && !bright) o.flashes.push_back(p.seconds);
    bright = now;
  }
  return o;
}

TEST(VideoAction, Mp4SoundAndPictureStayInStep) {
  const std::string dir = svtest::ScratchDir();
  std::vector<std::array<double, 3>> bursts;
  for (double t : {0.5, 1.3})
    for (int i = 0; i < 441; ++i) bursts.push_back({t * 44100 + i, i % 2 ? 0.9 : -0.9, i % 2 ? 0.9 : -0.9});
  WriteClicks(fs::path(dir) / "bursts.wav", 44100, 2.0, bursts);
  const json doc = json::parse(R"j({
    "items": [{"id": "bursts", "audio": "bursts.wav"},
              {"id": "plate", "solid": {"width": 320, "height": 180, "color": [255, 0, 0, 0]}},
              {"id": "white", "solid": {"width": 320, "height": 180, "color": [255, 255, 255, 255]}}],
    "comps": [{"id": "main", "width": 320, "height": 180, "fps": 30, "duration": 2,
      "layers": [
        {"name": "Flash", "source": "white",
         "transform": {"opacity": {"value": 0, "expression": "thisComp.layer(\"Viz\").effect(\"sv Wavecrest\")(21)"}}},
        {"name": "Viz", "source": "plate", "flags": {"video": false}, "effects": [{"plugin": ")j" +
                               svtest::WavecrestPlugin() + R"j(",
         "params": {"1": "Bursts", "13": 3, "14": [35, 118.8], "15": [221, 118.8], "16": 1, "18": 1}}]},
        {"name": "Bursts", "source": "bursts"}]}],
    "actions": [{"do": "click", "layer": "Viz", "x": 175, "y": 7},
                {"do": "video", "file": "sync.mp4"}, {"do": "video", "file": "sync.mkv"}]})j");
  // Both files come from the same composition, so the lossless one serves as the reference for
  // where each flash belongs.
  const auto run = RunScenario(doc, dir);
  ASSERT_EQ(run.error, "");
  const DecodedVideo video = DecodeVideoFile(run.OutFile("sync.mp4"));
  const DecodedVideo lossless = DecodeVideoFile(run.OutFile("sync.mkv"));
  EXPECT_EQ(video.videoCodec, "h264");
  EXPECT_EQ(video.soundCodec, "aac");
  // The whole 2 s at 30 fps is 60 pictures.
  ASSERT_EQ(video.pictures.size(), 60u);
  const Onsets mp4 = FindOnsets(video), mkv = FindOnsets(lossless);
  ASSERT_EQ(mp4.sounds.size(), 2u);
  ASSERT_EQ(mp4.flashes.size(), 2u);
  ASSERT_EQ(mkv.flashes.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE("burst " + std::to_string(i));
    EXPECT_NEAR(mp4.sounds[i], i == 0 ? 0.5 : 1.3, 0.002); // where the bursts were put
    // The flash must land on the same picture time in both files. This ties the .mp4's picture
    // timing to the lossless one, independent of the sound.
    EXPECT_NEAR(mp4.flashes[i], mkv.flashes[i], 1e-3);
    // Wavecrest's trigger answers within a few frames of the burst.
    EXPECT_LE(std::abs(mp4.flashes[i] - mp4.sounds[i]), 3.0 / 30.0);
  }
}

TEST(VideoAction, NoSoundTrackWithoutSound) {
  struct Case {
    const char* file;
    bool audioLayer;
    const char* codec;
  };
  // The .mkv and .mp4 cases have no audio layer. The .gif case has one, and must still have no
  // sound track.
  const Case cases[] = {{"silent.mkv", false, "ffv1"}, {"silent.mp4", false, "h264"}, {"music.gif", true, "gif"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string dir = svtest::ScratchDir();
    // The click is written in every case, but only the .gif case adds a layer that uses it.
    WriteClicks(fs::path(dir) / "click.wav", 48000, 0.2, {{100, 0.5, 0.5}});
    json doc = json::parse(R"({
      "items": [{"id": "click", "audio": "click.wav"},
                {"id": "plate", "solid": {"width": 32, "height": 18, "color": [255, 200, 0, 0]}}],
      "comps": [{"id": "main", "width": 32, "height": 18, "fps": 10, "duration": 0.5,
        "layers": [{"name": "Plate", "source": "plate"}]}],
      "actions": [{"do": "video"}]})");
    // With no "from" or "to", the video covers the work area.
    doc["actions"][0]["file"] = c.file;
    if (c.audioLayer) doc["comps"][0]["layers"].push_back({{"name", "Click"}, {"source", "click"}});
    const auto run = RunScenario(doc, dir);
    ASSERT_EQ(run.error, "");
    const DecodedVideo video = DecodeVideoFile(run.OutFile(c.file));
    EXPECT_EQ(video.videoCodec, c.codec);
    EXPECT_EQ(video.soundCodec, "");
    EXPECT_EQ(video.pictures.size(), 5u); // the work area: the whole 0.5 s at 10 frames a second
  }
}

TEST(VideoAction, RefusedBeforeAnyFrame) {
  struct Case {
    json action;
    const char* error;
  };
  const Case cases[] = {
      {{{"file", "clip.avi"}}, "actions[0].file: a video file ends in .mp4, .mkv, .mov, .gif or .wav"},
      {{{"file", "../clip.mp4"}}, "actions[0].file: "},
      {{{"file", "clip.mp4"}, {"size", {161, 90}}},
       "actions[0].file: H.264 in yuv420p needs an even width and height, not 161 x 90"},
      {{{"file", "clip.mp4"}, {"size", {16880, 16}}},
       "actions[0].file: x264 (H.264) takes sides of at most 16384 pixels, not 16880 x 16"},
      {{{"file", "clip.mp4"}, {"size", {16, 16386}}},
       "actions[0].file: x264 (H.264) takes sides of at most 16384 pixels, not 16 x 16386"},
      {{{"file", "clip.mp4"}, {"size", {8192, 8192}}},
       "actions[0].file: H.264 takes at most 139264 macroblocks of 16 x 16 pixels (e.g. 8192 x 4320), not 8192 x "
       "8192 (262144)"},
      {{{"file", "clip.gif"}, {"size", {9000, 9000}}}, "actions[0].size: the image would be 9000 x 9000 pixels"},
      {{{"file", "clip.mkv"}, {"size", {160}}}, "actions[0].size: a size is [width, height]"},
      {{{"file", "clip.mkv"}, {"from", 0.5}, {"to", 0.5}}, "actions[0].to: \"to\" must come at least one frame after"},
      {{{"file", "clip.mkv"}, {"from", 0.5}, {"to", 0.2}}, "actions[0].to: \"to\" must come at least one frame after"},
      {{{"file", "clip.mkv"}, {"from", 0.99}}, "actions[0].from: \"to\" must come at least one frame after"},
      {{{"file", "clip.mkv"}, {"to", 1.5}}, "actions[0].to: the video cannot end after the composition (1 s)"},
      {{{"file", "clip.mkv"}, {"from", -0.1}}, "actions[0].from: the video cannot start before the composition"},
      {{{"file", "clip.mkv"}, {"quality", 20}}, "actions[0].quality: only .mp4 files have a quality"},
      {{{"file", "clip.mp4"}, {"quality", 52}}, "actions[0].quality: "},
      {{{"file", "clip.mp4"}, {"view", "side"}}, "actions[0].view: a view is \"camera\" or \"top\""},
      {{{"file", "clip.mp4"}, {"comp", "other"}}, "actions[0].comp: no composition has this id"},
      {{{"file", "clip.mp4"}, {"fps", 25}}, "actions[0].fps: unknown key"},
      {json::object(), "actions[0].file: missing key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action.dump());
    const std::string dir = svtest::ScratchDir();
    json action = c.action;
    // Each case lists only the action's other keys, so the empty object checks that "file" is
    // required.
    action["do"] = "video";
    const json doc = {{"items", {{{"id", "plate"}, {"solid", {{"width", 160}, {"height", 90}}}}}},
                      {"comps",
                       {{{"id", "main"},
                         {"width", 160},
                         {"height", 90},
                         {"fps", 30},
                         {"duration", 1},
                         {"layers", {{{"name", "Plate"}, {"source", "plate"}}}}}}},
                      {"actions", {action}}};
    const auto run = RunScenario(doc, dir);
    // Errors are matched as substrings, so a case's text may be just the start of the message.
    EXPECT_NE(run.error.find(c.error), std::string::npos) << run.error;
    // A refused action must fail before any output, leaving the out directory empty.
    EXPECT_TRUE(fs::is_empty(run.outDir)); // nothing drawn, nothing written
  }
}

// The longest side x264 takes is written: the refusal above is the limit,
// not a margin below it.
TEST(VideoAction, AnMp4AsWideAsX264TakesIsWritten) {
  // 16384 × 16 has even sides and is 1024 × 1 = 1024 macroblocks, so only the side limit is
  // tested. "to": "1f" keeps it to one picture.
  const json doc = json::parse(R"({
    "items": [{"id": "plate", "solid": {"width": 32, "height": 18, "color": [255, 0, 90, 0]}}],
    "comps": [{"id": "main", "width": 32, "height": 18, "fps": 30, "duration": 1,
      "layers": [{"name": "Plate", "source": "plate"}]}],
    "actions": [{"do": "video", "file": "wide.mp4", "size": [16384, 16], "to": "1f"}]})");
  const auto run = RunScenario(doc);
  ASSERT_EQ(run.error, "");
  const DecodedVideo video = DecodeVideoFile(run.OutFile("wide.mp4"));
  EXPECT_EQ(video.width, 16384);
  EXPECT_EQ(video.height, 16);
  EXPECT_EQ(video.pictures.size(), 1u);
}

TEST(VideoAction, InterruptedRenderLeavesNoFileAtTheTarget) {
  const std::string dir = svtest::ScratchDir();
  const json doc = json::parse(R"({
    "items": [{"id": "plate", "solid": {"width": 32, "height": 18, "color": [255, 0, 90, 0]}}],
    "comps": [{"id": "main", "width": 32, "height": 18, "fps": 30, "duration": 1,
      "layers": [{"name": "Plate", "source": "plate"}]}],
    "actions": [{"do": "video", "file": "clip.mp4"}]})");
  const std::string file = svtest::WriteJson((fs::path(dir) / "scenario.json").string(), doc);
  const fs::path out = fs::path(dir) / "out";
  fs::create_directories(out);
  // An older file already sits at the target. The interrupted run must leave it as it was.
  std::ofstream(out / "clip.mp4") << "the clip of an earlier run";
  svhost::Host host;
  svhost::Scenario scenario = svhost::Scenario::Load(file);
  scenario.Build(host);
  // The same type a signal handler may set. The context reads it as the stop flag between frames.
  volatile std::sig_atomic_t stop = 0;
  std::vector<std::string> progress;
  host.project().info.onText = [&](const std::string& text) {
    progress.push_back(text);
    // Setting the flag in the progress callback stops the render after the tenth progress line,
    // part-way through.
    if (progress.size() == 10) stop = SIGINT; // as a signal handler would, part-way
  };
  svhost::ActionContext ctx{host, scenario.Directory(), out.string(), nullptr, &stop};
  // The stop ends Run with an InterruptedError rather than a normal return.
  EXPECT_THROW(scenario.Run(ctx), svhost::InterruptedError);
  ASSERT_EQ(progress.size(), 10u);
  // The progress lines number frames out of 30: 1 s at 30 fps.
  EXPECT_EQ(progress.front().rfind("(1/30) video 1/30 frames, ", 0), 0u) << progress.front();
  EXPECT_EQ(progress.back().rfind("(10/30) video 10/30 frames, ", 0), 0u) << progress.back();
  EXPECT_EQ(ReadAll((out / "clip.mp4").string()), "the clip of an earlier run");
  size_t files = 0;
  // Only the earlier clip may remain. Anything else would be what the interrupted render left
  // behind.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out)) ++files;
  EXPECT_EQ(files, 1u); // no temporary file left beside it
}

} // namespace
