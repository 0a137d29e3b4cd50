// Wavecrest's ranges by hertz and level in scenarios, and its buttons by name:
// "range1": "hz=40-120,levels=0.2-0.9" sets the corner points a user would
// drag to, {"do": "apply"} presses Apply where the click would, and both give
// the keyframes of the numbers and the click they stand for.
#include <gtest/gtest.h>

#include "audio/wav_writer.h"
#include "report/project_json.h"
#include "scenario_run.h"
#include "test_paths.h"

using nlohmann::json;

namespace {

// A 1280 x 720 plate with Wavecrest reading two seconds of the music loop.
json VizScenario(const std::string& dir, const json& params, const json& actions) {
  const std::string audio = dir + "/loop.wav";
  svhost::synth::WriteWav(audio, *svhost::synth::MusicLoop(120, 0.8), {44100, 2}, 44100 * 2,
                          svhost::synth::SampleType::kPcm16);
  json all = params;
  all["audioLayer"] = "Music";
  return {{"items",
           {{{"id", "music"}, {"audio", audio}},
            {{"id", "plate"}, {"solid", {{"width", 1280}, {"height", 720}, {"color", {255, 0, 0, 0}}}}}}},
          {"comps",
           {{{"id", "main"},
             {"width", 1280},
             {"height", 720},
             {"fps", 30},
             {"duration", 2},
             {"layers",
              {{{"name", "Viz"},
                {"source", "plate"},
                {"effects", {{{"plugin", svtest::WavecrestPlugin()}, {"params", all}}}}},
               {{"name", "Music"}, {"source", "music"}}}}}}},
          {"actions", actions}};
}

json Param(const svtest::ScenarioRun& run, int index) {
  const json doc = svhost::ProjectToJson(*run.host);
  for (const json& p : doc["comps"][0]["layers"][0]["effects"][0]["params"])
    if (p["index"] == index) return p;
  return nullptr;
}

} // namespace

// On 1280 x 720 the bands lie from x 128 to 896, 24 pixels each, and level 0
// to 1 from y 648 up to 72 (576 pixels): 40-120 Hz holds the centres of
// bands 4 (47.43 Hz) to 8 (112.47 Hz), x 128 + 4.5 * 24 = 236 and
// 128 + 8.5 * 24 = 332; levels 0.9 and 0.2 are y 648 - 0.9 * 576 = 129.6 and
// 648 - 0.2 * 576 = 532.8.
TEST(RangeText, SetsTheCornersAndWhatTheTextNames) {
  const std::string dir = svtest::ScratchDir();
  const json params = {{"range1", "hz=40-120Hz,levels=0.2-0.9"},
                       {"range2", "bands=8-18,levels=0.1-0.6,type=peak,falloff=linear:0.3,out=-2-5"}};
  const auto run = svtest::RunScenario(VizScenario(dir, params, json::array()), dir);
  ASSERT_EQ(run.error, "");
  const struct {
    int index;
    json value;
  } cases[] = {
      {12, 1},
      {14, {236, 129.6}},
      {15, {332, 532.8}},
      {13, 1}, // type left as it was: average
      {16, 1},
      {24, 1},
      {25, 2},
      {26, {332, 302.4}},
      {27, {572, 590.4}},
      {28, 2},
      {29, 0.3},
      {30, 6},
      {31, -2},
      {32, 5},
      {36, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    const json p = Param(run, c.index);
    if (c.value.is_array()) {
      ASSERT_TRUE(p["value"].is_array()) << p;
      EXPECT_NEAR(p["value"][0].get<double>(), c.value[0].get<double>(), 1e-3);
      EXPECT_NEAR(p["value"][1].get<double>(), c.value[1].get<double>(), 1e-3);
    } else {
      EXPECT_NEAR(p["value"].get<double>(), c.value.get<double>(), 1e-4) << p;
    }
  }
}

TEST(RangeText, RefusalsNameTheKey) {
  const std::string dir = svtest::ScratchDir();
  const struct {
    json params;
    const char* problem;
  } cases[] = {
      {{{"range1", "hz=1-2"}}, "range1: \"hz=1-2\": hz: no band's centre lies from 1 to 2 Hz"},
      {{{"range2", "levels=auto"}}, "range2: levels=auto measures the song"},
      {{{"range1", "bands=0-4"}, {"range1CornerA", {1, 2}}},
       "parameter 14 is already set by \"range1\": a range's text sets"},
      {{{"range3", "colour=red"}}, "range3: \"colour=red\": 'colour=red' is not one of bands="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    const auto run = svtest::RunScenario(VizScenario(dir, c.params, json::array()), dir);
    EXPECT_NE(run.error.find(c.problem), std::string::npos) << run.error;
  }
}

// The same range set by its text or by its numbers, Apply pressed by name or
// clicked at (175, 7): the same Output keyframes, value for value.
TEST(RangeText, TextAndApplyByNameGiveTheKeyframesOfNumbersAndTheClick) {
  const std::string dir = svtest::ScratchDir();
  const json by_numbers = {{"range1Active", 1},
                           {"range1CornerA", {236, 129.6}},
                           {"range1CornerB", {332, 532.8}},
                           {"range1Type", 2},
                           {"range1Falloff", 3},
                           {"range1FalloffTime", 0.3},
                           {"range1Preset", 2}};
  const json by_text = {{"range1", "hz=40-120,levels=0.2-0.9,type=peak,falloff=exponential:0.3,out=0..1"}};
  const json click = {{{"do", "click"}, {"layer", "Viz"}, {"x", 175}, {"y", 7}}};
  const json apply = {{{"do", "apply"}, {"layer", "Viz"}}};
  const auto expected = svtest::RunScenario(VizScenario(dir, by_numbers, click), dir);
  ASSERT_EQ(expected.error, "");
  const json keys = Param(expected, 21)["keyframes"];
  ASSERT_EQ(keys.size(), 60u) << "two seconds at 30 keyframes a second";
  for (const auto& [name, params, actions] :
       {std::tuple{"text, click", by_text, click}, std::tuple{"numbers, apply", by_numbers, apply},
        std::tuple{"text, apply", by_text, apply}}) {
    SCOPED_TRACE(name);
    const auto run = svtest::RunScenario(VizScenario(dir, params, actions), dir);
    ASSERT_EQ(run.error, "");
    EXPECT_EQ(Param(run, 21)["keyframes"], keys);
  }
}

TEST(ButtonAction, PressesButtonsByNameAndRefusesOthers) {
  const std::string dir = svtest::ScratchDir();
  const struct {
    json action;
    const char* problem;
  } cases[] = {
      {{{"do", "apply"}, {"layer", "Viz"}, {"button", "repeat"}},
       "actions[0].button: the effect's buttons are \"apply\""},
      {{{"do", "button"}, {"layer", "Viz"}}, "actions[0].button: missing key"},
      {{{"do", "apply"}, {"layer", "Music"}}, "the layer has 0 effect(s)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    const auto run = svtest::RunScenario(VizScenario(dir, json::object(), json::array({c.action})), dir);
    EXPECT_NE(run.error.find(c.problem), std::string::npos) << run.error;
  }
}
