// Bad input as a careless or hostile user gives it, through svhost itself:
// outputs that would land on inputs, planted links, full devices, crafted
// plug-in files, odd numbers and options. Each is refused (or warned about)
// with a message that says what is wrong, and no file is lost.
#include <gtest/gtest.h>

#include <cairo.h>
#include <sndfile.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "audio/synth.h"
#include "audio/wav_writer.h"
#include "audio_test_files.h"
#include "keys/range_spec.h"
#include "scenario_files.h"
#include "test_paths.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using svtest::ReadAll;

std::string Quote(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct Outcome {
  int exitCode;
  std::string out, err;
};

// Runs svhost with `args` (already quoted where needed) in `dir`; standard
// output goes to `stdout_to` unless that is empty (then it is captured).
Outcome Svhost(const std::string& dir, const std::string& args, const std::string& stdout_to = "") {
  const std::string out = dir + "/captured.out", err = dir + "/captured.err";
  const std::string command = "timeout 120 " + Quote(svtest::SvhostExe()) + " " + args + " >" +
                              Quote(stdout_to.empty() ? out : stdout_to) + " 2>" + Quote(err);
  Outcome o{svtest::RunCommand(command), stdout_to.empty() ? ReadAll(out) : "", ReadAll(err)};
  fs::remove(out);
  fs::remove(err);
  return o;
}

// A two-second music loop, and a copy of Wavecrest beside it (so that no
// case can touch the build's own library).
struct KeysFolder {
  KeysFolder() : dir(svtest::ScratchDir()) {
    audio = dir + "/song.wav";
    svhost::synth::WriteWav(audio, *svhost::synth::MusicLoop(120, 0.8), {44100, 2}, 44100 * 2,
                            svhost::synth::SampleType::kPcm16);
    plugin = dir + "/wc.so";
    fs::copy_file(svtest::WavecrestPlugin(), plugin);
    audioBytes = ReadAll(audio);
    pluginBytes = ReadAll(plugin);
  }
  std::string Keys(const std::string& options) const {
    return "keys " + Quote(audio) + " --plugin " + Quote(plugin) + " --kps 10 " + options;
  }
  void ExpectInputsUnchanged() const {
    EXPECT_EQ(ReadAll(audio), audioBytes) << "the audio changed";
    EXPECT_EQ(ReadAll(plugin), pluginBytes) << "the plug-in changed";
  }
  std::string dir, audio, plugin, audioBytes, pluginBytes;
};

// Colours equal to within one step a channel (rounding of the drawing).
bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1) return false;
  return true;
}

// Where --plot's curves end: the time axis is drawn below.
constexpr int kPlotBottom = 440;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// svgen, built beside svhost.
std::string Svgen() { return Quote((fs::path(svtest::SvhostExe()).parent_path() / "svgen").string()); }

} // namespace

TEST(BadInput, KeysOutputsNeverLandOnInputsOrOnEachOther) {
  KeysFolder f;
  fs::create_symlink(f.audio, f.dir + "/link.wav");
  // --out-dir folders whose NAME.json is an input already.
  fs::create_directories(f.dir + "/to-audio");
  fs::create_symlink(f.audio, f.dir + "/to-audio/song.json");
  fs::create_directories(f.dir + "/to-plugin");
  fs::create_symlink(f.plugin, f.dir + "/to-plugin/song.json");
  const std::string tune = f.dir + "/tune.json"; // audio whose own name is its output's
  fs::copy_file(f.audio, tune);
  const struct {
    const char* name;
    std::string options;
    std::string message;
  } cases[] = {
      {"--plot on the audio", "--plot " + Quote(f.audio), "the plot would overwrite the audio"},
      {"-o on the audio", "-o " + Quote(f.audio), "the keyframe output would overwrite the audio"},
      {"-o on the plug-in", "-o " + Quote(f.plugin), "the keyframe output would overwrite the plug-in"},
      {"--plot through a link to the audio", "--plot " + Quote(f.dir + "/link.wav"), "would overwrite the audio"},
      {"-o and --plot on one file", "-o " + Quote(f.dir + "/k.out") + " --plot " + Quote(f.dir + "/./k.out"),
       "the plot would overwrite the keyframe output"},
      {"both on standard output", "-o - --plot -", "the plot would overwrite the keyframe output"},
      {"--out-dir where NAME.json links to the audio", "--out-dir " + Quote(f.dir + "/to-audio"),
       f.dir + "/to-audio/song.json: the keyframe output of " + f.audio + " would overwrite the audio"},
      {"--out-dir where NAME.json links to the plug-in", "--out-dir " + Quote(f.dir + "/to-plugin"),
       f.dir + "/to-plugin/song.json: the keyframe output of " + f.audio + " would overwrite the plug-in"},
      {"--out-dir holding an audio file of the output's name", Quote(tune) + " --out-dir " + Quote(f.dir),
       tune + ": the keyframe output of " + tune + " would overwrite the audio " + tune},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = Svhost(f.dir, f.Keys(c.options));
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_TRUE(Contains(o.err, c.message)) << o.err;
    f.ExpectInputsUnchanged();
    EXPECT_EQ(ReadAll(tune), f.audioBytes);
    EXPECT_FALSE(fs::exists(f.dir + "/k.out"));
    EXPECT_FALSE(fs::exists(f.dir + "/song.json")) << "nothing runs";
  }
}

TEST(BadInput, RunOutputsNeverLandOnInputs) {
  const std::string dir = svtest::ScratchDir();
  svhost::synth::WriteWav(dir + "/song0.wav", *svhost::synth::Tone(440, 0.5), {44100, 2}, 44100,
                          svhost::synth::SampleType::kPcm16);
  const std::string song = ReadAll(dir + "/song0.wav");
  const json base = {{"items",
                      {{{"id", "song"}, {"audio", "song0.wav"}},
                       {{"id", "plate"}, {"solid", {{"width", 64}, {"height", 36}, {"color", {255, 0, 0, 0}}}}}}},
                     {"comps",
                      {{{"id", "main"},
                        {"width", 64},
                        {"height", 36},
                        {"duration", 1},
                        {"layers",
                         {{{"name", "Music"}, {"source", "song"}},
                          {{"name", "Viz"},
                           {"source", "plate"},
                           {"effects", {{{"plugin", svtest::WavecrestPlugin()}, {"params", {{"1", "Music"}}}}}}}}}}}},
                     {"actions", json::array()}};
  const std::string scenario = svtest::WriteJson(dir + "/scenario0.json", base);
  const std::string scenario_text = ReadAll(scenario);
  const struct {
    const char* name;
    json actions;
    std::string options;
    int exitCode;
    std::string message;
  } cases[] = {
      {"the trace on the scenario", json::array(), "--trace " + Quote(scenario), 2,
       "the trace would overwrite the scenario"},
      {"the trace on project.json", json::array(), "--trace " + Quote(dir + "/project.json"), 2,
       "the trace would overwrite project.json"},
      {"the trace on the audio", json::array(), "--trace " + Quote(dir + "/song0.wav"), 2,
       "the trace would overwrite an audio file of the scenario"},
      {"a drawControl image on the audio",
       {{{"do", "drawControl"}, {"layer", "Viz"}, {"png", "song0.wav"}}},
       "",
       1,
       "the image would overwrite an audio file of the scenario"},
      {"a preview image on the scenario",
       {{{"do", "preview"}, {"times", {0}}, {"png", "scenario%d.json"}}},
       "",
       1,
       "the image would overwrite the scenario"},
      {"a preview image on the audio",
       {{{"do", "preview"}, {"times", {0}}, {"png", "song%d.wav"}}},
       "",
       1,
       "the image would overwrite an audio file of the scenario"},
      {"a preview image on the live trace",
       {{{"do", "preview"}, {"times", {0}}, {"png", "trace%d.jsonl"}}},
       "--trace " + Quote(dir + "/trace0.jsonl"),
       1,
       "the image would overwrite the trace"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json doc = base;
    doc["actions"] = c.actions;
    svtest::WriteJson(scenario, doc);
    const std::string text = ReadAll(scenario);
    const Outcome o = Svhost(dir, "run " + Quote(scenario) + " --out " + Quote(dir) + " " + c.options);
    EXPECT_EQ(o.exitCode, c.exitCode);
    EXPECT_TRUE(Contains(o.err, c.message)) << o.err;
    EXPECT_EQ(ReadAll(scenario), text);
    EXPECT_EQ(ReadAll(dir + "/song0.wav"), song);
    fs::remove(dir + "/project.json");
  }
  (void)scenario_text;
}

TEST(BadInput, PlantedTemporaryNamesAndLinksAreNeverWrittenThrough) {
  KeysFolder f;
  const std::string outside = f.dir + "/outside";
  fs::create_directories(outside);
  svtest::WriteText(outside + "/victim", "keep me");
  fs::create_directories(f.dir + "/out");
  // What a writer of NAME.tmp would have followed.
  fs::create_symlink(outside + "/victim", f.dir + "/keys.json.tmp");
  fs::create_symlink(outside + "/victim", f.dir + "/plot.png.tmp");
  fs::create_symlink(outside + "/victim", f.dir + "/out/project.json.tmp");
  const json scenario = {{"items", json::array()}, {"comps", json::array()}, {"actions", json::array()}};
  const std::string file = svtest::WriteJson(f.dir + "/scenario.json", scenario);

  EXPECT_EQ(
      Svhost(f.dir, f.Keys("-o " + Quote(f.dir + "/keys.json") + " --plot " + Quote(f.dir + "/plot.png"))).exitCode, 0);
  EXPECT_EQ(Svhost(f.dir, "run " + Quote(file) + " --out " + Quote(f.dir + "/out")).exitCode, 0);
  EXPECT_EQ(ReadAll(outside + "/victim"), "keep me");
  EXPECT_NO_THROW(json::parse(ReadAll(f.dir + "/keys.json")));
  EXPECT_NO_THROW(json::parse(ReadAll(f.dir + "/out/project.json")));
  const std::string png = ReadAll(f.dir + "/plot.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(png.substr(16, 4), std::string("\0\0\x04\xb0", 4)) << "1200 pixels wide";

  // A link as the output: the file it names is written, the link stays.
  fs::create_symlink(outside + "/keys-target.json", f.dir + "/keys-link.json");
  EXPECT_EQ(Svhost(f.dir, f.Keys("-o " + Quote(f.dir + "/keys-link.json"))).exitCode, 0);
  EXPECT_TRUE(fs::is_symlink(f.dir + "/keys-link.json"));
  EXPECT_NO_THROW(json::parse(ReadAll(outside + "/keys-target.json")));
}

TEST(BadInput, FailedWritesFailWithThePathAndTheReason) {
  KeysFolder f;
  // An effect to load, so that the trace has lines to write.
  const json scenario = {
      {"items", {{{"id", "plate"}, {"solid", {{"width", 64}, {"height", 36}, {"color", {255, 0, 0, 0}}}}}}},
      {"comps",
       {{{"id", "main"},
         {"width", 64},
         {"height", 36},
         {"layers", {{{"name", "Viz"}, {"source", "plate"}, {"effects", {{{"plugin", f.plugin}}}}}}}}}},
      {"actions", json::array()}};
  const std::string file = svtest::WriteJson(f.dir + "/scenario.json", scenario);
  const struct {
    const char* name;
    std::string args, stdoutTo;
    std::string message;
  } cases[] = {
      {"keyframes to a full standard output", f.Keys(""), "/dev/full",
       "standard output: cannot write: No space left on device"},
      {"-o on a full device", f.Keys("-o /dev/full"), "", "/dev/full: cannot write: No space left on device"},
      {"--plot on a full device", f.Keys("--plot /dev/full"), "", "/dev/full: cannot write: No space left on device"},
      {"-o into a missing folder", f.Keys("-o " + Quote(f.dir + "/none/k.json")), "",
       f.dir + "/none/k.json: cannot create a temporary file in its folder: No such file or directory"},
      {"the trace on a full device", "run " + Quote(file) + " --out " + Quote(f.dir + "/out") + " --trace /dev/full",
       "", "/dev/full: cannot write: No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = Svhost(f.dir, c.args, c.stdoutTo);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_TRUE(Contains(o.err, c.message)) << o.err;
  }
  struct stat st;
  ASSERT_EQ(stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << "a device is written, never replaced";
}

TEST(BadInput, DashIsStandardOutputAndDevicesAreWrittenDirectly) {
  KeysFolder f;
  const Outcome dash = Svhost(f.dir, f.Keys("-o -"));
  ASSERT_EQ(dash.exitCode, 0) << dash.err;
  EXPECT_EQ(json::parse(dash.out)["ranges"][0]["keyframes"].size(), 20u);
  EXPECT_EQ(Svhost(f.dir, f.Keys("-o /dev/null --plot /dev/null")).exitCode, 0);
  struct stat st;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(BadInput, KeysOptionsAndPluginFilesAreRefusedWithClearMessages) {
  KeysFolder f;
  fs::create_directories(f.dir + "/folder.so");
  ASSERT_EQ(mkfifo((f.dir + "/fifo.so").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((f.dir + "/fifo.wav").c_str(), 0600), 0);
  const std::string keys_fifo_audio = "keys " + Quote(f.dir + "/fifo.wav") + " --plugin " + Quote(f.plugin);
  const struct {
    const char* name;
    std::string args;
    std::string message;
  } cases[] = {
      {"--from nan", f.Keys("--from nan"), "--from: a finite number is needed"},
      {"--to inf", f.Keys("--to inf"), "--to: a finite number is needed"},
      {"--from below 0", f.Keys("--from -1"), "--from: seconds from 0 are needed"},
      {"--kps nan", "keys " + Quote(f.audio) + " --plugin " + Quote(f.plugin) + " --kps nan",
       "--kps: a finite number is needed"},
      {"--scale nan", f.Keys("--scale nan"), "--scale: a finite number is needed"},
      {"an effect that is not an audio effect",
       "keys " + Quote(f.audio) + " --plugin " + Quote(svtest::RipplefoldPlugin()), "not an audio effect"},
      {"a plug-in path that is a folder", "keys " + Quote(f.audio) + " --plugin " + Quote(f.dir + "/folder.so"),
       f.dir + "/folder.so: is a folder, not a plug-in file"},
      {"a plug-in path that is a FIFO", "keys " + Quote(f.audio) + " --plugin " + Quote(f.dir + "/fifo.so"),
       "fifo.so: is not a regular file"},
      {"a plug-in path that is a device", "keys " + Quote(f.audio) + " --plugin /dev/zero",
       "/dev/zero: is not a regular file"},
      {"an empty plug-in path", "info ''", "a plug-in path is empty"},
      {"audio that is a FIFO", keys_fifo_audio, "is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = Svhost(f.dir, c.args);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_TRUE(Contains(o.err, c.message)) << o.err;
    EXPECT_LT(o.err.size(), 400u) << "a message, not a dump";
  }
}

TEST(BadInput, KeysSaysWhatItDropsOrBends) {
  KeysFolder f;
  const struct {
    const char* name;
    std::string args;
    int exitCode;
    std::string message;
  } cases[] = {
      {"29.97 frames a second", "keys " + Quote(f.audio) + " --plugin " + Quote(f.plugin) + " --fps 29.97", 0,
       "keyframes are 99/2997 s (0.033033 s) apart"},
      {"23.976 frames a second", "keys " + Quote(f.audio) + " --plugin " + Quote(f.plugin) + " --fps 23.976", 0,
       "keyframes are 99/2397 s (0.041302 s) apart"},
      {"a trigger given an upper level", f.Keys("--range bands=0-4,levels=0.3-0.8,type=trigger"), 0,
       "a trigger has one threshold, the lower level 0.3; the upper level 0.8 is not used"},
      {"a work area shorter than one step", f.Keys("--from 0 --to 0.01"), 0,
       "no keyframes: the work area (0 to 0 s) is shorter than one keyframe step"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = Svhost(f.dir, c.args);
    EXPECT_EQ(o.exitCode, c.exitCode);
    EXPECT_TRUE(Contains(o.err, c.message)) << o.err;
  }
  // Whole-number rates step exactly: nothing to say.
  const Outcome exact = Svhost(f.dir, f.Keys("--range levels=1e-3-0.5"));
  EXPECT_EQ(exact.exitCode, 0) << exact.err;
  EXPECT_FALSE(Contains(exact.err, "apart")) << exact.err;
}

TEST(BadInput, ProgressOnAPipeIsPlainLines) {
  KeysFolder f;
  const Outcome o = Svhost(f.dir, f.Keys("-o /dev/null"));
  ASSERT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.err.find('\r'), std::string::npos) << o.err;
  EXPECT_TRUE(Contains(o.err, "keys 20/20 keyframes\n")) << o.err;
  EXPECT_EQ(o.err.find("keys 20/20"), o.err.rfind("keys 20/20")) << "the end shows once";
}

TEST(BadInput, DamagedCompressedAudioIsNeverSilenceReportedAsSuccess) {
  const std::string dir = svtest::ScratchDir();
  const std::vector<float> tone = svhost::synth::RenderFrames(*svhost::synth::Tone(441.0, 0.5), {44100, 2}, 441000);
  svtest::WriteSamples(dir + "/clean.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, tone);
  std::string bytes = ReadAll(dir + "/clean.flac");
  for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 4000; ++i) bytes[i] = char(i * 31);
  svtest::WriteBytes(dir + "/garbled.flac", bytes);

  const Outcome keys = Svhost(dir, "keys " + Quote(dir + "/garbled.flac") + " --plugin " +
                                       Quote(svtest::WavecrestPlugin()) + " --kps 10 -o " + Quote(dir + "/k.json"));
  EXPECT_EQ(keys.exitCode, 2);
  EXPECT_TRUE(Contains(keys.err, "garbled.flac\": damaged")) << keys.err;
  EXPECT_FALSE(fs::exists(dir + "/k.json"));

  // Through a scenario the file is refused when the scenario loads, before
  // any action: the damage is the run's error.
  const json doc = {
      {"items",
       {{{"id", "song"}, {"audio", "garbled.flac"}},
        {{"id", "plate"}, {"solid", {{"width", 320}, {"height", 180}, {"color", {255, 0, 0, 0}}}}}}},
      {"comps",
       {{{"id", "main"},
         {"width", 320},
         {"height", 180},
         {"duration", 10},
         {"layers",
          {{{"name", "Music"}, {"source", "song"}},
           {{"name", "Viz"},
            {"source", "plate"},
            {"effects",
             {{{"plugin", svtest::WavecrestPlugin()}, {"params", {{"1", "Music"}, {"47", 0}, {"48", 10}}}}}}}}}}}},
      {"actions", {{{"do", "click"}, {"layer", "Viz"}, {"x", 175}, {"y", 7}}}}};
  const std::string file = svtest::WriteJson(dir + "/scenario.json", doc);
  const Outcome run = Svhost(dir, "run " + Quote(file) + " --out " + Quote(dir + "/out"));
  EXPECT_EQ(run.exitCode, 2);
  const json project = json::parse(ReadAll(dir + "/out/project.json"));
  EXPECT_TRUE(Contains(project.value("error", ""), "garbled.flac\": damaged")) << project.dump();
}

TEST(BadInput, CraftedPluginFilesAreRefusedNotRead) {
  const std::string dir = svtest::ScratchDir();
  const std::string library = ReadAll(svtest::WavecrestPlugin());
  // Finds the section header of ".pipl" in the (trusted) built library.
  auto u16 = [&](size_t at) {
    uint16_t v;
    std::memcpy(&v, &library[at], 2);
    return v;
  };
  auto u64 = [&](size_t at) {
    uint64_t v;
    std::memcpy(&v, &library[at], 8);
    return v;
  };
  const uint64_t shoff = u64(0x28);
  const uint16_t shentsize = u16(0x3A), shnum = u16(0x3C), shstrndx = u16(0x3E);
  const uint64_t names = u64(shoff + shstrndx * shentsize + 0x18);
  size_t pipl = 0;
  for (uint16_t i = 0; i < shnum; ++i) {
    uint32_t name;
    std::memcpy(&name, &library[shoff + i * shentsize], 4);
    if (std::string(&library[names + name]) == ".pipl") pipl = shoff + i * shentsize;
  }
  ASSERT_NE(pipl, 0u);
  auto put64 = [](std::string bytes, size_t at, uint64_t v) {
    std::memcpy(&bytes[at], &v, 8);
    return bytes;
  };
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"section table offset wrapping past 2^64", put64(library, 0x28, ~uint64_t(0) - 63)},
      {"section table beyond the file", put64(library, 0x28, uint64_t(library.size()) - 8)},
      {".pipl offset wrapping past 2^64", put64(library, pipl + 0x18, ~uint64_t(0) - 15)},
      {".pipl size wrapping past 2^64", put64(library, pipl + 0x20, ~uint64_t(0) - 7)},
      {".pipl size beyond the file", put64(library, pipl + 0x20, uint64_t(library.size()))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir + "/crafted.so";
    svtest::WriteBytes(file, c.bytes);
    const Outcome o = Svhost(dir, "info " + Quote(file));
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_TRUE(Contains(o.err, file + ": section table is damaged")) << o.err;
  }
}

TEST(BadInput, InfoBreaksTheAboutTextIntoLines) {
  const Outcome o = Svhost(svtest::ScratchDir(), "info " + Quote(svtest::WavecrestPlugin()));
  ASSERT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.out.find('\r'), std::string::npos);
  EXPECT_TRUE(Contains(o.out, "About: Wavecrest, v1.2.1\n")) << o.out;
}

TEST(BadInput, AnApplyBeyondThirtyTwoBitTicksSaysSoAndWritesNothing) {
  // At a million frames a second the effect counts 10^8 ticks a second: a
  // work area 25 s in lies past 2^31 ticks; 1 s in does not.
  const std::string dir = svtest::ScratchDir();
  svhost::synth::WriteWav(dir + "/song.wav", *svhost::synth::Tone(440, 0.5), {44100, 2}, 44100,
                          svhost::synth::SampleType::kPcm16);
  const struct {
    const char* name;
    double start;
    bool refused;
  } cases[] = {{"1 s in", 1.0, false}, {"25 s in", 25.0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const json doc = {{"items",
                       {{{"id", "song"}, {"audio", "song.wav"}},
                        {{"id", "plate"}, {"solid", {{"width", 320}, {"height", 180}, {"color", {255, 0, 0, 0}}}}}}},
                      {"comps",
                       {{{"id", "main"},
                         {"width", 320},
                         {"height", 180},
                         {"fps", {1000000, 1}},
                         {"duration", 30},
                         {"workArea", {{"start", c.start}, {"duration", 0.0001}}},
                         {"layers",
                          {{{"name", "Music"}, {"source", "song"}},
                           {{"name", "Viz"},
                            {"source", "plate"},
                            {"effects", {{{"plugin", svtest::WavecrestPlugin()}, {"params", {{"1", "Music"}}}}}}}}}}}},
                      {"actions", {{{"do", "click"}, {"layer", "Viz"}, {"x", 175}, {"y", 7}}}}};
    const std::string file = svtest::WriteJson(dir + "/scenario.json", doc);
    const Outcome o = Svhost(dir, "run " + Quote(file) + " --out " + Quote(dir + "/out"));
    EXPECT_EQ(o.exitCode, 0) << o.err;
    const json project = json::parse(ReadAll(dir + "/out/project.json"));
    const json& output = project["comps"][0]["layers"][1]["effects"][0]["params"];
    size_t keys = 0;
    for (const auto& p : output)
      if (p["index"] == 21) keys = p["keyframes"].size();
    EXPECT_EQ(keys, c.refused ? 0u : 100u);
    bool said = false;
    for (const auto& m : project["messages"])
      said = said || Contains(m.get<std::string>(), "the work area lies too far into the layer");
    EXPECT_EQ(said, c.refused) << project["messages"].dump();
  }
}

TEST(BadInput, RangeSpecsReadExponentsAndSayWhatATriggerDrops) {
  const struct {
    const char* spec;
    double levelLo, levelHi;
    const char* warning;
  } cases[] = {
      {"levels=1e-3-0.5", 0.001, 0.5, ""},
      {"levels=1E-2-2.5e-1", 0.01, 0.25, ""},
      {"type=trigger", 0.0, 0.0, ""},
      {"type=trigger,levels=0.4", 0.4, 0.4, ""},
      {"levels=0.3-0.8,type=trigger", 0.3, 0.3,
       "--range 'levels=0.3-0.8,type=trigger': a trigger has one threshold, the lower level 0.3; the upper level 0.8 "
       "is not used"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    const svhost::RangeSpec s = svhost::ParseRangeSpec(c.spec);
    EXPECT_EQ(s.levelLo, c.levelLo);
    EXPECT_EQ(s.levelHi, c.levelHi);
    EXPECT_EQ(s.warning, c.warning);
  }
}

TEST(BadInput, ThePlotTellsWhichCurveIsWhichAndWhereInTime) {
  KeysFolder f;
  const std::string plot = f.dir + "/plot.png";
  ASSERT_EQ(Svhost(f.dir, f.Keys("--range bands=0-6 --range bands=20-31,out=-1..+1 -o /dev/null --plot " + Quote(plot)))
                .exitCode,
            0);
  cairo_surface_t* image = cairo_image_surface_create_from_png(plot.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  auto pixel = [&](int x, int y) {
    uint32_t v;
    std::memcpy(&v, data + y * stride + x * 4, 4);
    return v & 0xFFFFFFu; // red, green, blue
  };
  const uint32_t background = pixel(1, 1);
  // Whether any pixel of the box differs from the background.
  auto drawn = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (pixel(x, y) != background) return true;
    return false;
  };
  const struct {
    const char* name;
    bool drawn;
  } cases[] = {
      {"the title", drawn(16, 8, 200, 24)},
      {"range 1's legend swatch in its colour", Near(pixel(24, 33), 0xF25940u)},
      {"range 2's legend swatch in its colour", Near(pixel(24, 51), 0x4DCC59u)},
      {"the legend texts", drawn(42, 28, 400, 58)},
      {"time labels under the curves", drawn(60, kPlotBottom + 6, 1190, 480)},
      {"value labels left of the curves", drawn(0, 70, 120, kPlotBottom)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.drawn);
  }
  cairo_surface_destroy(image);
}

// svgen's output goes where svhost's outputs go: through a link to the file
// it names (the link stays), into a FIFO or device as it is (never replaced
// by a regular file), with no temporary file left beside it.
TEST(BadInput, SvgenWritesThroughLinksFifosAndDevicesWithoutReplacingThem) {
  const std::string dir = svtest::ScratchDir();
  fs::create_directories(dir + "/out");
  fs::create_directories(dir + "/outside");
  fs::create_symlink(dir + "/outside/real.wav", dir + "/out/link.wav");
  ASSERT_EQ(mkfifo((dir + "/out/fifo.wav").c_str(), 0600), 0);
  const struct {
    const char* name;
    std::string target;
    std::function<void()> check;
  } cases[] = {
      {"a link to a file elsewhere", dir + "/out/link.wav",
       [&] {
         EXPECT_TRUE(fs::is_symlink(dir + "/out/link.wav"));
         EXPECT_EQ(ReadAll(dir + "/outside/real.wav").substr(0, 4), "RIFF");
       }},
      {"a FIFO", dir + "/out/fifo.wav",
       [&] {
         EXPECT_TRUE(fs::is_fifo(dir + "/out/fifo.wav"));
         EXPECT_EQ(ReadAll(dir + "/fifo-read").substr(0, 4), "RIFF");
       }},
      {"a device", "/dev/null",
       [] {
         struct stat st;
         ASSERT_EQ(stat("/dev/null", &st), 0);
         EXPECT_TRUE(S_ISCHR(st.st_mode));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A FIFO needs a reader: it copies what arrives into a file.
    std::thread reader;
    if (fs::is_fifo(c.target)) reader = std::thread([&] { svtest::WriteText(dir + "/fifo-read", ReadAll(c.target)); });
    EXPECT_EQ(svtest::RunCommand(Svgen() + " tone " + Quote(c.target) + " --seconds 0.1"), 0);
    if (reader.joinable()) reader.join();
    c.check();
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir + "/out")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"fifo.wav", "link.wav"})) << "no temporary file left";
  }
}

// A signal that ends a program while it writes an output removes the
// temporary file and leaves the old file as it was. A file size limit ends
// the program part-way through the write (SIGXFSZ), at the same place every
// run.
TEST(BadInput, ASignalDuringAWriteLeavesNoTemporaryFile) {
  KeysFolder f;
  const std::string out = f.dir + "/out";
  fs::create_directories(out);
  svtest::WriteText(out + "/signal.wav", "old");
  svtest::WriteText(out + "/plot.png", "old");
  const struct {
    const char* name;
    std::string command;
  } cases[] = {
      {"svgen's WAV", Svgen() + " tone " + Quote(out + "/signal.wav") + " --seconds 10"},
      {"svhost keys' plot",
       Quote(svtest::SvhostExe()) + " " + f.Keys("-o /dev/null --plot " + Quote(out + "/plot.png"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The shell reports a child ended by a signal as 128 + its number.
    EXPECT_EQ(svtest::RunCommand("ulimit -f 8; " + c.command + " 2>/dev/null"), 128 + SIGXFSZ);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"plot.png", "signal.wav"}));
    EXPECT_EQ(ReadAll(out + "/signal.wav"), "old");
    EXPECT_EQ(ReadAll(out + "/plot.png"), "old");
  }
}

// SIGINT while the scenario is still being read: the run stops before its
// first action and project.json says so. The scenario comes through a FIFO,
// so the signal arrives while svhost is reading it.
TEST(BadInput, AnInterruptWhileTheScenarioLoadsStillWritesProjectJson) {
  const std::string dir = svtest::ScratchDir();
  const std::string scenario = dir + "/scenario.json";
  ASSERT_EQ(mkfifo(scenario.c_str(), 0600), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    const std::string exe = svtest::SvhostExe(), out = dir + "/out";
    execl(exe.c_str(), exe.c_str(), "run", scenario.c_str(), "--out", out.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Opening the FIFO waits until svhost has opened it to read the scenario.
  const int fifo = open(scenario.c_str(), O_WRONLY);
  ASSERT_GE(fifo, 0);
  const std::string head = R"({"items": [], "comps": [], )", tail = R"("actions": [{"do": "idle", "count": 1}]})";
  EXPECT_EQ(write(fifo, head.data(), head.size()), ssize_t(head.size()));
  kill(pid, SIGINT);
  EXPECT_EQ(write(fifo, tail.data(), tail.size()), ssize_t(tail.size()));
  close(fifo);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
  const json project = json::parse(ReadAll(dir + "/out/project.json"));
  EXPECT_EQ(project["error"], "interrupted");
  EXPECT_EQ(project["actionsDone"], 0);
}

namespace {

// A process's state letter and parent from /proc/PID/stat ('\0' when the
// process is gone); the fields after the name, which may hold anything.
std::pair<char, pid_t> StateAndParent(pid_t pid) {
  const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  if (stat.empty() || close == std::string::npos || close + 4 >= stat.size()) return {'\0', 0};
  return {stat[close + 2], pid_t(std::atol(stat.c_str() + close + 4))};
}

// Whether a process is gone (or has ended and waits to be reaped).
bool Ended(pid_t pid) {
  const char state = StateAndParent(pid).first;
  return state == '\0' || state == 'Z' || state == 'X';
}

std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = pid_t(std::stol(name));
    if (StateAndParent(pid).second == parent) children.push_back(pid);
  }
  return children;
}

} // namespace

// `keys --out-dir` workers end with the command that started them: killed
// while its workers run, none of them goes on to write its file.
TEST(BadInput, KeysWorkersEndWithTheirParent) {
  KeysFolder f;
  const std::string long_song = f.dir + "/long.wav";
  svhost::synth::WriteWav(long_song, *svhost::synth::MusicLoop(120, 0.8), {44100, 2}, 44100 * 60,
                          svhost::synth::SampleType::kPcm16);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    const std::string exe = svtest::SvhostExe(), out = f.dir + "/keys";
    execl(exe.c_str(), exe.c_str(), "keys", long_song.c_str(), f.audio.c_str(), "--plugin", f.plugin.c_str(),
          "--out-dir", out.c_str(), "--jobs", "2", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::vector<pid_t> workers;
  for (int tries = 0; tries < 20000 && workers.size() < 2 && !Ended(pid); ++tries) {
    workers = ChildrenOf(pid);
    usleep(1000);
  }
  ASSERT_EQ(workers.size(), 2u);
  // Killed once the workers run (their plug-in loaded), not while they start.
  const std::string loaded = fs::canonical(f.plugin).string();
  auto running = [&](pid_t worker) {
    return Ended(worker) || ReadAll("/proc/" + std::to_string(worker) + "/maps").find(loaded) != std::string::npos;
  };
  for (int tries = 0; tries < 20000 && !Ended(pid) && !std::all_of(workers.begin(), workers.end(), running); ++tries)
    usleep(1000);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  for (const pid_t worker : workers)
    for (int tries = 0; tries < 60000 && !Ended(worker); ++tries) usleep(1000);
  for (const pid_t worker : workers) EXPECT_TRUE(Ended(worker)) << worker;
  EXPECT_FALSE(fs::exists(f.dir + "/keys/long.json")) << "a worker went on after its parent was killed";
}

namespace {

// dir/scenario.json: one 8 x 8 layer with the effect of `plugin`, no action.
std::string OneEffectScenario(const std::string& dir, const std::string& plugin) {
  const json scenario = {
      {"items", {{{"id", "plate"}, {"solid", {{"width", 8}, {"height", 8}, {"color", {255, 0, 0, 0}}}}}}},
      {"comps",
       {{{"id", "main"},
         {"width", 8},
         {"height", 8},
         {"layers", {{{"name", "Viz"}, {"source", "plate"}, {"effects", {{{"plugin", plugin}}}}}}}}}},
      {"actions", json::array()}};
  return svtest::WriteJson(dir + "/scenario.json", scenario);
}

} // namespace

// A Windows plug-in given to svhost is refused before anything of it is
// loaded, naming the program that runs it, for every command that loads one.
TEST(BadInput, AWindowsPluginIsSentToSvhostWine) {
  const std::string dir = svtest::ScratchDir();
  // A PE library's start: "MZ" and the rest of a DOS header.
  const std::string plugin = svtest::WriteText(dir + "/effect.aex", "MZ" + std::string(62, '\0'));
  const std::string refusal =
      plugin +
      ": a Windows plug-in: svhost runs Linux plug-ins (.so); svhost-wine runs this one (make windows builds it)";
  const std::string file = OneEffectScenario(dir, plugin);
  const struct {
    const char* name;
    std::string args;
  } cases[] = {
      {"run", "run " + Quote(file) + " --out " + Quote(dir + "/out")},
      {"validate", "validate " + Quote(plugin)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = Svhost(dir, c.args);
    EXPECT_NE(o.exitCode, 0);
    EXPECT_TRUE(Contains(o.err + o.out, refusal)) << o.err << o.out;
  }
}

// A library built for another machine is refused as such, not as a missing
// file (which is what the system's loader says of it).
TEST(BadInput, ALibraryOfAnotherMachineIsNamedAsSuch) {
#ifndef __x86_64__
  GTEST_SKIP() << "the expected texts name this machine as x86-64";
#endif
  const std::string dir = svtest::ScratchDir();
  const std::string library = ReadAll(svtest::WavecrestPlugin());
  const struct {
    const char* name;
    uint16_t machine;
    std::string message;
  } cases[] = {
      {"ARM64", 183, "built for ARM64 (AArch64) (64-bit ELF), not for this system (x86-64): this host cannot load it"},
      {"RISC-V", 243, "built for RISC-V (64-bit ELF), not for this system (x86-64): this host cannot load it"},
      {"a machine without a name", 999,
       "built for machine 999 (64-bit ELF), not for this system (x86-64): this host cannot load it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = library;
    bytes[18] = char(c.machine & 0xFF);
    bytes[19] = char(c.machine >> 8);
    const std::string plugin = svtest::WriteText(dir + "/foreign.so", bytes);
    const std::string file = OneEffectScenario(dir, plugin);
    const Outcome o = Svhost(dir, "run " + Quote(file) + " --out " + Quote(dir + "/out"));
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_TRUE(Contains(o.err, c.message)) << o.err;
    EXPECT_FALSE(Contains(o.err, "No such file")) << o.err;
  }
}
