// Scenario files: a broken file is refused with an error that names the file,
// the key path and the value, and no action runs; a good one builds the
// project, performs its actions and writes project.json.
#include <gtest/gtest.h>

#include <fstream>

#include "host/host.h"
#include "scenario/scenario.h"
#include "scenario_files.h"
#include "test_paths.h"

using nlohmann::json;

namespace {

json BaseScenario() {
  return json::parse(R"({
    "items": [{"id": "plate", "solid": {"width": 320, "height": 180, "color": [255, 30, 30, 30]}}],
    "comps": [{"id": "main", "width": 320, "height": 180, "fps": 30, "duration": 4,
               "layers": [{"name": "Viz", "source": "plate",
                           "effects": [{"plugin": "PLUGIN", "params": {"24": 1}}]}]}],
    "actions": [{"do": "set", "layer": "Viz", "effect": 0, "param": 16, "value": 3}]
  })");
}

json WithPlugin(json doc) {
  doc["comps"][0]["layers"][0]["effects"][0]["plugin"] = svtest::WavecrestPlugin();
  return doc;
}

// Loads and builds a scenario; returns the error, or "" when it is accepted.
std::string BuildError(const std::string& file) {
  svhost::Host host;
  try {
    svhost::Scenario s = svhost::Scenario::Load(file);
    s.Build(host);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

} // namespace

TEST(Scenario, BrokenFilesNameFileKeyAndValue) {
  const std::string dir = svtest::ScratchDir();
  svtest::WriteText(dir + "/not_audio.wav", "this is text, not sound");
  struct Case {
    const char* name;
    void (*edit)(json&);
    const char* expected; // after "<file>: "
  } cases[] = {
      {"unknown top-level key", [](json& d) { d["extra"] = 1; }, "extra: unknown key"},
      {"item without id", [](json& d) { d["items"][0].erase("id"); }, "items[0].id: missing key"},
      {"item of two kinds", [](json& d) { d["items"][0]["audio"] = "x.wav"; },
       "items[0]: an item is exactly one of \"audio\", \"solid\" or \"pattern\""},
      {"pattern without height", [](json& d) { d["items"].push_back({{"id", "card"}, {"pattern", {{"width", 8}}}}); },
       "items[1].pattern.height: missing key"},
      {"solid of width 0", [](json& d) { d["items"][0]["solid"]["width"] = 0; },
       "items[0].solid.width: must lie between 1 and 30000 (value 0)"},
      {"colour of three parts", [](json& d) { d["items"][0]["solid"]["color"] = {1, 2, 3}; },
       "items[0].solid.color: a colour is [alpha, red, green, blue] (value [1,2,3])"},
      {"audio file missing", [](json& d) { d["items"].push_back({{"id", "song"}, {"audio", "missing.wav"}}); },
       "items[1].audio: "},
      {"audio file that is text", [](json& d) { d["items"].push_back({{"id", "song"}, {"audio", "not_audio.wav"}}); },
       "items[1].audio: "},
      {"odd frame rate", [](json& d) { d["comps"][0]["fps"] = 12.5; },
       "comps[0].fps: a frame rate is a whole number, 23.976, 29.97, 59.94 or [num, den] (value 12.5)"},
      {"bad time", [](json& d) { d["comps"][0]["layers"][0]["offset"] = "abc"; },
       "comps[0].layers[0].offset: a time is seconds or frames such as \"12f\" (value \"abc\")"},
      {"mask without vertices", [](json& d) { d["comps"][0]["layers"][0]["masks"] = {{{"closed", true}}}; },
       "comps[0].layers[0].masks[0].vertices: missing key"},
      {"mask with no vertex", [](json& d) { d["comps"][0]["layers"][0]["masks"] = {{{"vertices", json::array()}}}; },
       "comps[0].layers[0].masks[0].vertices: a mask needs at least one vertex"},
      {"mask vertex not a pair",
       [](json& d) { d["comps"][0]["layers"][0]["masks"] = {{{"vertices", {{1, 2}, {3, 4, 5}}}}}; },
       "comps[0].layers[0].masks[0].vertices[1]: a pair [x, y] is expected (value [3,4,5])"},
      {"mask tangents not one per vertex",
       [](json& d) {
         d["comps"][0]["layers"][0]["masks"] = {{{"vertices", {{1, 2}, {3, 4}}}, {"outTangents", {{0, 1}}}}};
       },
       "comps[0].layers[0].masks[0].outTangents: one entry per vertex is expected (2)"},
      {"mask key unknown", [](json& d) { d["comps"][0]["layers"][0]["masks"] = {{{"vertices", {{1, 2}}}, {"feather", 3}}}; },
       "comps[0].layers[0].masks[0].feather: unknown key"},
      {"unknown source", [](json& d) { d["comps"][0]["layers"][0]["source"] = "nothing"; },
       "comps[0].layers[0].source: no item has this id (value \"nothing\")"},
      {"missing plug-in", [](json& d) { d["comps"][0]["layers"][0]["effects"][0]["plugin"] = "none.so"; },
       "comps[0].layers[0].effects[0].plugin: "},
      {"parameter index out of range", [](json& d) { d["comps"][0]["layers"][0]["effects"][0]["params"]["99"] = 1; },
       "comps[0].layers[0].effects[0].params.99: not a parameter index of this effect (1 to 49)"},
      {"slider outside its range", [](json& d) { d["comps"][0]["layers"][0]["effects"][0]["params"]["4"] = 20000; },
       "comps[0].layers[0].effects[0].params.4: outside the valid range 0 to 10000 (value 20000)"},
      {"popup choice out of range", [](json& d) { d["comps"][0]["layers"][0]["effects"][0]["params"]["2"] = 4; },
       "comps[0].layers[0].effects[0].params.2: a choice from 1 to 3 is expected (value 4)"},
      {"unknown layer for a layer parameter",
       [](json& d) { d["comps"][0]["layers"][0]["effects"][0]["params"]["1"] = "Music"; },
       "comps[0].layers[0].effects[0].params.1: no layer is named \"Music\" (value \"Music\")"},
      {"unknown action", [](json& d) { d["actions"].push_back({{"do", "explode"}}); },
       "actions[1].do: unknown action (value \"explode\")"},
      {"action on an unknown layer", [](json& d) { d["actions"][0]["layer"] = "Nope"; },
       "actions[0].layer: no layer has this name (value \"Nope\")"},
      {"action value of the wrong kind", [](json& d) { d["actions"][0]["value"] = "three"; },
       "actions[0].value: a choice from 1 to 4 is expected (value \"three\")"},
      {"action key unknown", [](json& d) { d["actions"][0]["when"] = 1; }, "actions[0].when: unknown key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json doc = WithPlugin(BaseScenario());
    c.edit(doc);
    const std::string file = svtest::WriteJson(dir + "/broken.json", doc);
    const std::string error = BuildError(file);
    EXPECT_EQ(error.rfind(file + ": " + c.expected, 0), 0u) << error;
  }
}

TEST(Scenario, NotJsonIsRefused) {
  const std::string file = svtest::WriteText(svtest::ScratchDir() + "/bad.json", "{\"items\": [");
  EXPECT_EQ(BuildError(file).rfind(file + ": not valid JSON", 0), 0u);
}

TEST(Scenario, RunWritesProjectJsonWithUiFlags) {
  const std::string dir = svtest::ScratchDir();
  json doc = WithPlugin(BaseScenario());
  doc["actions"].push_back({{"do", "set"}, {"layer", "Viz"}, {"param", 47}, {"value", 0}});
  const std::string file = svtest::WriteJson(dir + "/good.json", doc);
  const std::string trace = dir + "/trace.jsonl";
  ASSERT_EQ(svtest::RunCommand(svtest::SvhostExe() + " run " + file + " --out " + dir + "/out --trace " + trace +
                               " > /dev/null"),
            0);
  std::ifstream in(dir + "/out/project.json");
  json project = json::parse(in);
  EXPECT_FALSE(project.contains("error"));
  EXPECT_EQ(project["messages"], json::array());
  const json& fx = project["comps"][0]["layers"][0]["effects"][0];
  EXPECT_EQ(fx["matchName"], "sv Wavecrest");
  auto param = [&](int index) { return fx["params"][size_t(index - 1)]; };
  EXPECT_EQ(param(24)["value"], 1);
  EXPECT_EQ(param(16)["value"], 3);
  EXPECT_EQ(param(17)["uiFlags"], 0);  // exponential falloff: its time is enabled
  EXPECT_EQ(param(29)["uiFlags"], 32); // range 2 keeps Instant
  EXPECT_EQ(param(48)["uiFlags"], 0);  // comp rate off: keyframes per second enabled
  EXPECT_EQ(param(4)["type"], "FIX_SLIDER");
  EXPECT_EQ(param(4)["value"], 1.0);
  EXPECT_EQ(param(14)["value"], json({32.0, 54.0}));

  // Every call is traced: Wavecrest's first calls copy its first label.
  std::ifstream lines(trace);
  std::string first;
  ASSERT_TRUE(std::getline(lines, first));
  json line = json::parse(first);
  EXPECT_EQ(line["cmd"], "PARAMS_SETUP");
  EXPECT_EQ(line["fn"], "strcpy");
  int update_calls = 0;
  for (std::string l; std::getline(lines, l);) {
    json j = json::parse(l);
    if (j["fn"] == "PF_UpdateParamUI") {
      EXPECT_EQ(j["suite"], "PF Param Utils Suite");
      EXPECT_EQ(j["version"], 2);
      ++update_calls;
    }
  }
  EXPECT_EQ(update_calls % 25, 0); // 25 parameters per update
  EXPECT_GT(update_calls, 0);
}

TEST(Scenario, BrokenFileRunsNoActionAndExitsWithTheError) {
  const std::string dir = svtest::ScratchDir();
  json doc = WithPlugin(BaseScenario());
  doc["actions"].push_back({{"do", "set"}, {"layer", "Viz"}, {"param", 2}, {"value", 9}});
  const std::string file = svtest::WriteJson(dir + "/broken.json", doc);
  EXPECT_EQ(svtest::RunCommand(svtest::SvhostExe() + " run " + file + " --out " + dir + "/out > /dev/null 2>&1"), 2);
  std::ifstream in(dir + "/out/project.json");
  json project = json::parse(in);
  EXPECT_EQ(project["error"], file + ": actions[1].value: a choice from 1 to 3 is expected (value 9)");
  // The first action (falloff 3) did not run.
  EXPECT_EQ(project["comps"][0]["layers"][0]["effects"][0]["params"][15]["value"], 1);
}
