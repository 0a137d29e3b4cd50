// The "render" action, through a probe effect that reports what each render
// hands it and copies its input (with a value added to red).
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <filesystem>

#include "render/png_file.h"
#include "scenario_run.h"

namespace svhost {
namespace {

using nlohmann::json;

// Runs scenarios whose single 7 x 5 solid layer carries render probes, then checks what each probe
// reports, the PNG files each render action writes and the messages the run leaves. ProbeScenario
// builds the document and Render builds the action. RunScenario runs them, and ProbeReports,
// HasMessage and Flat turn the run's messages and the expected pixels into values the assertions
// compare. kPlate is the solid's colour in PF_Pixel order, alpha first: red 100, green 20, blue
// 30, alpha 200. Flat writes it out as RGBA bytes.
const PF_Pixel kPlate{200, 100, 20, 30};

// Parameter 1 is the error the probe's render returns, with 0 meaning none: setting it to 7 gives
// "returned error 7" below. Parameter 2 is added to the red channel of the copied input, so
// Probe(0, 5) turns the plate's red 100 into 105.
json Probe(int fail = 0, int add = 0) {
  return {{"plugin", svtest::RenderProbePlugin()}, {"params", {{"1", fail}, {"2", add}}}};
}

// A 7 x 5 solid layer "P" at 30 fps with the given effects, and the actions.
json ProbeScenario(const std::vector<json>& effects, const std::vector<json>& actions,
                   const json& layer_extra = json::object()) {
  // The composition is the solid's size, so a render at full resolution is 7 x 5 with extent
  // 0,0,7,5.
  json layer = {{"name", "P"}, {"source", "plate"}, {"effects", json(effects)}};
  // update overwrites keys already present, so layer_extra can replace name, source or effects as
  // well as add keys such as offset.
  layer.update(layer_extra);
  return {{"items", {{{"id", "plate"}, {"solid", {{"width", 7}, {"height", 5}, {"color", {200, 100, 20, 30}}}}}}},
          {"comps", {{{"id", "main"}, {"width", 7}, {"height", 5}, {"fps", 30}, {"layers", json::array({layer})}}}},
          {"actions", json(actions)}};
}

// Times may be seconds (numbers) or frame counts such as "12f". The effect is an index from 0 into
// the layer's effects, and the render runs every effect up to and including that one.
json Render(const std::vector<json>& times, const std::string& png, int effect = 0) {
  return {{"do", "render"}, {"layer", "P"}, {"effect", effect}, {"times", json(times)}, {"png", png}};
}

// What the probe reported at each render, in order.
std::vector<std::string> ProbeReports(const svtest::ScenarioRun& run) {
  // rfind at position 0 matches only at the start, so this keeps messages that begin with the
  // prefix. The probe's error messages have no ": " after the command, so they are dropped.
  const std::string prefix = "sv Render Probe (RENDER): ";
  std::vector<std::string> reports;
  for (const auto& m : run.Messages())
    if (m.rfind(prefix, 0) == 0) reports.push_back(m.substr(prefix.size()));
  return reports;
}

// Compares whole messages, so a message that merely contains the text does not count.
bool HasMessage(const svtest::ScenarioRun& run, const std::string& text) {
  const auto& list = run.Messages();
  return std::find(list.begin(), list.end(), text) != list.end();
}

// The RGBA bytes of a w x h image of one colour.
std::vector<uint8_t> Flat(A_long w, A_long h, PF_Pixel c) {
  std::vector<uint8_t> bytes;
  // Pixels come out row after row in R, G, B, A order, w * h of them, so Flat(7, 5, c) is 140
  // bytes.
  for (A_long i = 0; i < w * h; ++i) bytes.insert(bytes.end(), {c.red, c.green, c.blue, c.alpha});
  return bytes;
}

TEST(RenderAction, WritesTheEffectsOutputForEachTimeInOrder) {
  // 0.0333 s snaps to frame 1, 0.05 s (1.5 frames) to frame 2.
  const auto run =
      svtest::RunScenario(ProbeScenario({Probe(0, 5)}, {Render({0, 0.0333, "12f", 0.05, 0}, "f_%02d.png")}));
  ASSERT_EQ(run.error, "");
  // The reports follow the times in the order given, including the repeated 0, with the frame
  // counted in thirtieths: 12f is t=12/30.
  EXPECT_EQ(ProbeReports(run), (std::vector<std::string>{"t=0/30 ds=1/1,1/1 size=7x5 in=7x5 out=7x5 extent=0,0,7,5",
                                                         "t=1/30 ds=1/1,1/1 size=7x5 in=7x5 out=7x5 extent=0,0,7,5",
                                                         "t=12/30 ds=1/1,1/1 size=7x5 in=7x5 out=7x5 extent=0,0,7,5",
                                                         "t=2/30 ds=1/1,1/1 size=7x5 in=7x5 out=7x5 extent=0,0,7,5",
                                                         "t=0/30 ds=1/1,1/1 size=7x5 in=7x5 out=7x5 extent=0,0,7,5"}));
  // Files are numbered by position in the times list, not by frame, so f_02.png holds frame 12.
  // Each one is the plate with red 100 + 5.
  for (int i = 0; i < 5; ++i) {
    const RgbaImage png = ReadPng(run.OutFile("f_0" + std::to_string(i) + ".png"));
    EXPECT_EQ(png.rgba, Flat(7, 5, PF_Pixel{200, 105, 20, 30})) << "frame " << i;
  }
}

TEST(RenderAction, EffectSeesLayerTime) {
  // The probe sees comp time minus the 0.5 s offset: comp time 1 s becomes 15/30, and 45f (1.5 s)
  // becomes 30/30.
  const auto run = svtest::RunScenario(ProbeScenario({Probe()}, {Render({1, "45f"}, "f_%d.png")}, {{"offset", 0.5}}));
  ASSERT_EQ(run.error, "");
  const auto reports = ProbeReports(run);
  ASSERT_EQ(reports.size(), 2u);
  // The 8 characters include the trailing space, so "t=15/30" must be the whole time field.
  EXPECT_EQ(reports[0].substr(0, 8), "t=15/30 ");
  EXPECT_EQ(reports[1].substr(0, 8), "t=30/30 ");
}

TEST(RenderAction, ReducedPreviewResolutionShrinksInputAndOutput) {
  const struct {
    int x, y;
    A_long width, height;
  } cases[] = {{1, 1, 7, 5}, {2, 2, 4, 3}, {3, 1, 3, 5}, {1, 4, 7, 2}, {7, 5, 1, 1}, {10, 20, 1, 1}};
  for (const auto& c : cases) {
    json render = Render({0}, "d_%d.png");
    render["downsample"] = {c.x, c.y};
    const auto run = svtest::RunScenario(ProbeScenario({Probe()}, {render}));
    ASSERT_EQ(run.error, "");
    const std::string w = std::to_string(c.width), h = std::to_string(c.height);
    // size stays the layer's 7 x 5, while in, out and extent take the shrunk size. ds reports each
    // factor as a fraction such as 1/2.
    EXPECT_EQ(ProbeReports(run), std::vector<std::string>{"t=0/30 ds=1/" + std::to_string(c.x) + ",1/" +
                                                          std::to_string(c.y) + " size=7x5 in=" + w + "x" + h +
                                                          " out=" + w + "x" + h + " extent=0,0," + w + "," + h});
    const RgbaImage png = ReadPng(run.OutFile("d_0.png"));
    EXPECT_EQ(png.width, c.width);
    EXPECT_EQ(png.height, c.height);
    // The probe adds 0 here, so every factor must give the plate colour at the shrunk size.
    EXPECT_EQ(png.rgba, Flat(c.width, c.height, kPlate));
  }
}

TEST(RenderAction, FailedRenderWritesNoImageAndTheActionCarriesOn) {
  // The first render writes x_0.png. With parameter 1 set to 7, the second render to the same
  // pattern fails at both times and the earlier x_0.png does not survive. Resetting the parameter
  // to 0 lets the last render write y_0.png.
  const std::vector<json> actions = {
      Render({0}, "x_%d.png"), // written, then replaced by nothing below
      {{"do", "set"}, {"layer", "P"}, {"param", 1}, {"value", 7}},
      Render({0, "1f"}, "x_%d.png"),
      {{"do", "set"}, {"layer", "P"}, {"param", 1}, {"value", 0}},
      Render({"2f"}, "y_%d.png"),
  };
  const auto run = svtest::RunScenario(ProbeScenario({Probe()}, actions));
  ASSERT_EQ(run.error, "");
  EXPECT_FALSE(std::filesystem::exists(run.OutFile("x_0.png")));
  EXPECT_FALSE(std::filesystem::exists(run.OutFile("x_1.png")));
  EXPECT_TRUE(std::filesystem::exists(run.OutFile("y_0.png")));
  // One report for the first render, two for the failing one and one for the last, so failing
  // renders still reach the probe.
  EXPECT_EQ(ProbeReports(run).size(), 4u);
  EXPECT_EQ(std::count(run.Messages().begin(), run.Messages().end(), "sv Render Probe (RENDER) returned error 7"), 2);
  EXPECT_TRUE(HasMessage(run, "x_0.png: not written, the render returned an error"));
  EXPECT_TRUE(HasMessage(run, "x_1.png: not written, the render returned an error"));
  std::vector<std::string> files;
  // Listing the output folder shows that the failed renders leave no partial or temporary file
  // beside y_0.png.
  for (const auto& f : std::filesystem::directory_iterator(run.outDir)) files.push_back(f.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"y_0.png"});
}

TEST(RenderAction, EffectsRenderInOrderUpToTheNamedOne) {
  // Red adds up through the effects that run: effect 0 gives 100 + 10 = 110, and effect 1 gives
  // 100 + 10 + 20 = 130. The third probe never runs.
  const std::vector<json> effects = {Probe(0, 10), Probe(0, 20), Probe(0, 40)};
  const auto run =
      svtest::RunScenario(ProbeScenario(effects, {Render({0}, "first_%d.png", 0), Render({0}, "second_%d.png", 1)}));
  ASSERT_EQ(run.error, "");
  EXPECT_EQ(ProbeReports(run).size(), 3u); // 1 for the first render, 2 for the second
  EXPECT_EQ(ReadPng(run.OutFile("first_0.png")).rgba, Flat(7, 5, PF_Pixel{200, 110, 20, 30}));
  EXPECT_EQ(ReadPng(run.OutFile("second_0.png")).rgba, Flat(7, 5, PF_Pixel{200, 130, 20, 30}));
}

TEST(RenderAction, ImagesGoIntoSubfoldersOfTheOutputFolder) {
  // %03d pads position 0 to 000, and the folders named in the pattern are created under the output
  // folder.
  const auto run = svtest::RunScenario(ProbeScenario({Probe()}, {Render({0}, "frames/deep/v_%03d.png")}));
  ASSERT_EQ(run.error, "");
  EXPECT_EQ(ReadPng(run.OutFile("frames/deep/v_000.png")).rgba, Flat(7, 5, kPlate));
}

// A second of silence, so a layer can have a source without picture.
std::string WriteSilence(const std::string& dir) {
  const std::string path = dir + "/silence.wav";
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  // 44100 zero samples at 44100 Hz make exactly one second.
  std::vector<short> samples(44100, 0);
  sf_write_short(f, samples.data(), sf_count_t(samples.size()));
  sf_close(f);
  return path;
}

TEST(RenderAction, InvalidActionsStopBeforeAnythingRuns) {
  // The audio file goes into the same scratch folder that is passed to RunScenario below.
  const std::string dir = svtest::ScratchDir();
  const std::string audio = WriteSilence(dir);
  const struct {
    json change; // merged into a valid render action
    const char* problem;
  } cases[] = {
      {{{"times", json::array()}}, "actions[0].times: at least one time is needed"},
      {{{"times", {0, "x"}}}, "actions[0].times[1]: a time is seconds or frames"},
      {{{"png", "f.png"}, {"times", {0, 1}}}, "actions[0].png: the pattern needs one %d"},
      {{{"png", "f_%d_%d.png"}}, "actions[0].png: the pattern has more than one %d"},
      {{{"png", "f_%s.png"}}, "actions[0].png: only %d"},
      {{{"png", "../f_%d.png"}}, "actions[0].png: the file name must not leave the output folder"},
      {{{"downsample", {0, 1}}}, "actions[0].downsample[0]: must lie between 1"},
      {{{"downsample", json::array({2})}}, "actions[0].downsample: downsample is [x, y]"},
      {{{"downsample", {2, 1.5}}}, "actions[0].downsample[1]: a whole number is expected"},
      {{{"effect", 1}}, "actions[0].effect: the layer has 1 effect(s)"},
      {{{"layer", "Sound"}}, "actions[0].layer: the layer's source has no picture to render"},
      {{{"size", 2}}, "actions[0].size: unknown key"},
  };
  for (const auto& c : cases) {
    json doc = ProbeScenario({Probe()}, {Render({0}, "f_%d.png")});
    doc["items"].push_back({{"id", "sound"}, {"audio", audio}});
    // The Sound layer also carries a probe, so its case fails on the missing picture and not on an
    // effect index.
    doc["comps"][0]["layers"].push_back({{"name", "Sound"}, {"source", "sound"}, {"effects", json::array({Probe()})}});
    // update merges each change over a valid action, so each case has one wrong key. The effect 1
    // case fails because indexes start at 0 and the layer has one effect.
    doc["actions"][0].update(c.change);
    const auto run = svtest::RunScenario(doc, dir);
    EXPECT_NE(run.error.find(c.problem), std::string::npos) << run.error;
    // An empty report list means the checks refused the actions before any render ran.
    EXPECT_TRUE(ProbeReports(run).empty()) << c.problem;
  }
}

TEST(RenderAction, RipplefoldPassesItsInputThrough) {
  json doc = ProbeScenario({{{"plugin", svtest::RipplefoldPlugin()}}}, {Render({0, "3f"}, "r_%d.png")});
  // Alpha 173 and a colour unlike the plate check that the plug-in's output equals its input byte
  // for byte at both times.
  doc["items"][0]["solid"]["color"] = {173, 12, 250, 99};
  const auto run = svtest::RunScenario(doc);
  // svhost offers every suite Ripplefold's global setup needs: a refusal
  // there is a failure, not a reason to skip.
  EXPECT_FALSE(HasMessage(run, "sv Ripplefold (GLOBAL_SETUP) returned error 516"));
  // The run must leave no messages at all, not just none about global setup.
  EXPECT_EQ(run.Messages(), std::vector<std::string>());
  ASSERT_EQ(run.error, "");
  for (const char* name : {"r_0.png", "r_1.png"})
    EXPECT_EQ(ReadPng(run.OutFile(name)).rgba, Flat(7, 5, PF_Pixel{173, 12, 250, 99})) << name;
}

} // namespace
} // namespace svhost
