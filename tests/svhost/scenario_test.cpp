// Scenario files: a broken file is refused with an error that names the file,
// the key path and the value, and no action runs; a good one builds the
// project, performs its actions and writes project.json.
#include <gtest/gtest.h>

#include <fstream>

#include "host/host.h"
#include "report/project_json.h"
#include "scenario/scenario.h"
#include "scenario_files.h"
#include "test_paths.h"
#include "trace_lines.h"

using nlohmann::json;

namespace {

// A small scenario that WithPlugin completes: one 320 x 180 solid "plate", a 4-second composition
// "main" at 30 fps whose one layer "Viz" shows the plate with one effect (parameter 24 set to 1),
// and one action setting parameter 16 to 3. Each case below edits this to break exactly one thing.
json BaseScenario() {
  return json::parse(R"({
    "items": [{"id": "plate", "solid": {"width": 320, "height": 180, "color": [255, 30, 30, 30]}}],
    "comps": [{"id": "main", "width": 320, "height": 180, "fps": 30, "duration": 4,
               "layers": [{"name": "Viz", "source": "plate",
                           "effects": [{"plugin": "PLUGIN", "params": {"24": 1}}]}]}],
    "actions": [{"do": "set", "layer": "Viz", "effect": 0, "param": 16, "value": 3}]
  })");
}

// Takes the document by value and returns the edited copy. It writes the first effect's plugin
// path, so it relies on BaseScenario's shape of one comp, one layer and one effect.
json WithPlugin(json doc) {
  doc["comps"][0]["layers"][0]["effects"][0]["plugin"] = svtest::WavecrestPlugin();
  return doc;
}

// Loads and builds a scenario; returns the error, or "" when it is accepted.
std::string BuildError(const std::string& file) {
  // A fresh host for every call, so a case that fails part-way through Build leaves nothing behind
  // for the next case.
  svhost::Host host;
  try {
    // Both Load and Build may throw. Some errors, such as an unknown plug-in or a parameter
    // outside its range, can only be found when building against the host, so both calls sit
    // inside the try.
    svhost::Scenario s = svhost::Scenario::Load(file);
    s.Build(host);
  } catch (const std::exception& e) {
    // The message is returned whole. Callers only check that it starts with the file name and the
    // expected key path.
    return e.what();
  }
  // An accepted scenario gives "". That never starts with a non-empty expected prefix, so a broken
  // case that is wrongly accepted fails its check.
  return "";
}

} // namespace

// Table-driven: each case applies one edit to a good scenario and names the message that must
// start the error.
TEST(Scenario, BrokenFilesNameFileKeyAndValue) {
  const std::string dir = svtest::ScratchDir();
  // Gives the "audio file that is text" case a real file that is not sound, next to broken.json.
  // "missing.wav" is never created.
  svtest::WriteText(dir + "/not_audio.wav", "this is text, not sound");
  struct Case {
    const char* name;
    void (*edit)(json&);
    // Only a prefix is compared. The audio and plug-in cases end their expectation at the key
    // path, because the rest of the message comes from whatever failed to open the file.
    const char* expected; // after "<file>: "
  } cases[] = {
      {"unknown top-level key", [](json& d) { d["extra"] = 1; }, "extra: unknown key"},
      {"item without id", [](json& d) { d["items"][0].erase("id"); }, "items[0].id: missing key"},
      {"item of two kinds", [](json& d) { d["items"][0]["audio"] = "x.wav"; },
       "items[0]: an item is exactly one of \"audio\", \"solid\", \"pattern\" or \"image\""},
      {"pattern without height",
       [](json& d) {
         // push_back appends the new item as items[1], after "plate", which is why the path says
         // items[1].
         d["items"].push_back({{"id", "card"}, {"pattern", {{"width", 8}}}});
       },
       "items[1].pattern.height: missing key"},
      {"solid of width 0", [](json& d) { d["items"][0]["solid"]["width"] = 0; },
       "items[0].solid.width: must lie between 1 and 30000 (value 0)"},
      {"colour of three parts",
       [](json& d) {
         // Three numbers instead of four. The message echoes the value as compact JSON, "[1,2,3]".
         d["items"][0]["solid"]["color"] = {1, 2, 3};
       },
       "items[0].solid.color: a colour is [alpha, red, green, blue] (value [1,2,3])"},
      {"audio file missing",
       [](json& d) {
         d["items"].push_back({{"id", "song"}, {"audio", "missing.wav"}});
       },
       "items[1].audio: "},
      {"audio file that is text",
       [](json& d) {
         d["items"].push_back({{"id", "song"}, {"audio", "not_audio.wav"}});
       },
       "items[1].audio: "},
      {"odd frame rate", [](json& d) { d["comps"][0]["fps"] = 12.5; },
       "comps[0].fps: a frame rate is a whole number, 23.976, 29.97, 59.94 or [num, den] (value 12.5)"},
      {"bad time", [](json& d) { d["comps"][0]["layers"][0]["offset"] = "abc"; },
       "comps[0].layers[0].offset: a time is seconds or frames such as \"12f\" (value \"abc\")"},
      {"mask without vertices",
       [](json& d) {
         d["comps"][0]["layers"][0]["masks"] = {{{"closed", true}}};
       },
       "comps[0].layers[0].masks[0].vertices: missing key"},
      {"mask with no vertex",
       [](json& d) {
         d["comps"][0]["layers"][0]["masks"] = {{{"vertices", json::array()}}};
       },
       "comps[0].layers[0].masks[0].vertices: a mask needs at least one vertex"},
      {"mask vertex not a pair",
       [](json& d) {
         // The second vertex has three numbers, so the error points at vertices[1] and not at the
         // list.
         d["comps"][0]["layers"][0]["masks"] = {{{"vertices", {{1, 2}, {3, 4, 5}}}}};
       },
       "comps[0].layers[0].masks[0].vertices[1]: a pair [x, y] is expected (value [3,4,5])"},
      {"mask tangents not one per vertex",
       [](json& d) {
         // Two vertices but only one outTangents entry. The message gives the count it expected,
         // 2.
         d["comps"][0]["layers"][0]["masks"] = {{{"vertices", {{1, 2}, {3, 4}}}, {"outTangents", {{0, 1}}}}};
       },
       "comps[0].layers[0].masks[0].outTangents: one entry per vertex is expected (2)"},
      {"mask key unknown",
       [](json& d) {
         d["comps"][0]["layers"][0]["masks"] = {{{"vertices", {{1, 2}}}, {"feather", 3}}};
       },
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
      {"unknown action",
       [](json& d) {
         // The base action stays as actions[0], so the appended unknown action is reported as
         // actions[1].
         d["actions"].push_back({{"do", "explode"}});
       },
       "actions[1].do: unknown action (value \"explode\")"},
      {"action on an unknown layer", [](json& d) { d["actions"][0]["layer"] = "Nope"; },
       "actions[0].layer: no layer has this name (value \"Nope\")"},
      {"action value of the wrong kind", [](json& d) { d["actions"][0]["value"] = "three"; },
       "actions[0].value: a choice from 1 to 4 is expected (value \"three\")"},
      {"action key unknown", [](json& d) { d["actions"][0]["when"] = 1; }, "actions[0].when: unknown key"},
      {"parameter key with a space", [](json& d) { d["comps"][0]["layers"][0]["effects"][0]["params"][" 2"] = 1; },
       "comps[0].layers[0].effects[0].params. 2: not a parameter index of this effect (1 to 49)"},
      {"parameter key with a plus", [](json& d) { d["comps"][0]["layers"][0]["effects"][0]["params"]["+2"] = 1; },
       "comps[0].layers[0].effects[0].params.+2: not a parameter index of this effect (1 to 49)"},
      {"parameter key with a leading zero",
       [](json& d) { d["comps"][0]["layers"][0]["effects"][0]["params"]["02"] = 1; },
       "comps[0].layers[0].effects[0].params.02: not a parameter index of this effect (1 to 49)"},
      {"seconds beyond a 32-bit time",
       [](json& d) {
         // At 1000000/1 fps a time unit is 1/1000000 s. 2147483647 units make about 2147 s, so a
         // duration of 3000 s does not fit.
         d["comps"][0]["fps"] = {1000000, 1};
         d["comps"][0]["duration"] = 3000;
       },
       "comps[0].duration: beyond the longest time at this frame rate: a time holds at most 2147483647 units of "
       "1/1000000 s (2147 s) (value 3000)"},
      {"frames beyond a 32-bit time",
       [](json& d) {
         // At 1000/1000000 fps one frame lasts 1000 s, so "5000f" is 5000000 s. That exceeds
         // 2147483647 units of 1/1000 s, about 2147483 s.
         d["comps"][0]["fps"] = {1000, 1000000};
         d["comps"][0]["layers"][0]["offset"] = "5000f";
       },
       "comps[0].layers[0].offset: beyond the longest time at this frame rate: a time holds at most 2147483647 "
       "units of 1/1000 s (2147483 s) (value \"5000f\")"},
      {"work area past the composition's end",
       [](json& d) {
         // Start 3 plus duration 2 ends at 5 s, past the 4-second composition.
         d["comps"][0]["workArea"] = {{"start", 3}, {"duration", 2}};
       },
       "comps[0].workArea: the work area must lie within the composition (0 to 4 s) (value {\"duration\":2,\"start\":3})"},
      {"work area before the composition",
       [](json& d) {
         // Starts at -1 s, before 0. Only the text up to "(0 to 4 s)" is checked, not the echoed
         // value.
         d["comps"][0]["workArea"] = {{"start", -1}, {"duration", 2}};
       },
       "comps[0].workArea: the work area must lie within the composition (0 to 4 s)"},
      {"action on a name two layers share",
       [](json& d) {
         // A second layer also named "Viz". The action's layer name now matches two layers, and
         // the error gives the count instead of picking one.
         d["comps"][0]["layers"].push_back({{"name", "Viz"}, {"source", "plate"}});
       },
       "actions[0].layer: 2 layers have this name: give them different names (value \"Viz\")"},
      {"image name with a NUL",
       [](json& d) {
         // The length constructor keeps all 9 characters, including the embedded NUL. Built from
         // the plain literal, the string would stop at "x".
         d["actions"].push_back(
             {{"do", "render"}, {"layer", "Viz"}, {"times", {0}}, {"png", std::string("x\0_%d.png", 9)}});
       },
       "actions[1].png: the file name must not contain control characters (such as NUL or a line break)"},
      {"image name with a line break",
       [](json& d) {
         d["actions"].push_back({{"do", "drawControl"}, {"layer", "Viz"}, {"png", "row\n.png"}});
       },
       "actions[1].png: the file name must not contain control characters (such as NUL or a line break)"},
      {"render larger than svhost draws",
       [](json& d) {
         // 30000 x 30000 is 900000000 pixels, far over 8192 x 8192 = 67108864. The render uses the
         // layer's size, which comes from this solid.
         d["items"][0]["solid"]["width"] = 30000;
         d["items"][0]["solid"]["height"] = 30000;
         d["actions"].push_back({{"do", "render"}, {"layer", "Viz"}, {"times", {0}}, {"png", "f_%d.png"}});
       },
       "actions[1].layer: the image would be 30000 x 30000 pixels, more than the 67108864 (8192 x 8192) svhost "
       "draws (value \"Viz\")"},
      {"drawControl larger than svhost draws",
       [](json& d) {
         // A panel right edge of 30000 at zoom 64 gives a width of 30000 x 64 = 1920000 pixels.
         d["panel"] = {{"right", 30000}};
         d["actions"].push_back({{"do", "drawControl"}, {"layer", "Viz"}, {"png", "row.png"}, {"zoom", 64}});
       },
       "actions[1]: the panel's control frame times the zoom is too large: the image would be 1920000 x 960 "
       "pixels, more than the 67108864 (8192 x 8192) svhost draws"},
      {"preview of a composition larger than svhost draws",
       [](json& d) {
         // 8193 x 8192 = 67117056, which is just 8192 over the limit. This shows the limit is on
         // the pixel count and is reached by one column.
         d["comps"][0]["width"] = 8193;
         d["comps"][0]["height"] = 8192;
         d["actions"].push_back({{"do", "preview"}, {"times", {0}}, {"png", "p_%d.png"}});
       },
       "actions[1]: the image would be 8193 x 8192 pixels, more than the 67108864 (8192 x 8192) svhost draws"},
      {"preview of a layer larger than svhost draws",
       [](json& d) {
         // The composition stays 320 x 180, but the layer's source is 30000 x 30000. The preview
         // error is therefore prefixed with the layer's name and has no key path.
         d["items"][0]["solid"]["width"] = 30000;
         d["items"][0]["solid"]["height"] = 30000;
         d["actions"].push_back({{"do", "preview"}, {"times", {0}}, {"png", "p_%d.png"}});
       },
       "actions[1]: layer \"Viz\": the image would be 30000 x 30000 pixels, more than the 67108864 (8192 x 8192) "
       "svhost draws"},
      {"a long value is cut in the message", [](json& d) { d["comps"][0]["fps"] = std::vector<int>(100, 1); },
       "comps[0].fps: a frame rate is a number or [num, den] (value "
       "[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1...)"},
  };
  // Every case starts again from a fresh base document and overwrites the same broken.json, so
  // edits never add up across cases.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json doc = WithPlugin(BaseScenario());
    c.edit(doc);
    const std::string file = svtest::WriteJson(dir + "/broken.json", doc);
    const std::string error = BuildError(file);
    // rfind(prefix, 0) == 0 is a starts-with test. The full error is printed when it fails.
    EXPECT_EQ(error.rfind(file + ": " + c.expected, 0), 0u) << error;
  }
}

// The key path where nesting stops: the object holding "actions" is the
// first of 64 levels, 63 arrays follow.
static std::string DeepPath() {
  // Builds "actions" followed by 63 "[0]", the path to the deepest level that is still allowed.
  std::string path = "actions";
  for (int i = 0; i < 63; ++i) path += "[0]";
  return path;
}

TEST(Scenario, AmbiguousOrHostileTextIsRefusedWithItsKeyPath) {
  const std::string dir = svtest::ScratchDir();
  // 100000 nested arrays. The refusal must come at level 64 with DeepPath's key path instead of
  // recursing through the whole text.
  const std::string deep = "{\"actions\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  const struct {
    const char* name;
    std::string text;
    std::string expected; // after "<file>: "
  } cases[] = {
      {"a key twice at the top", R"({"items": [], "items": []})", "items: the key appears twice in one object"},
      {"a key twice deeper", R"({"comps": [{"id": "a", "width": 10, "id": "b"}]})",
       "comps[0].id: the key appears twice in one object"},
      {"nesting tens of thousands deep", deep, DeepPath() + ": nested more than 64 levels deep"},
      {"a number beyond a double", R"({"comps": [{"id": "main", "duration": 1e400}]})",
       "not valid JSON at comps[0].duration: "},
      {"a number beyond a double in a list", R"({"actions": [{"do": "idle"}, 1e400]})",
       "not valid JSON at actions[1]: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Raw text, not WriteJson: a nlohmann::json object cannot hold a key twice, so the
    // duplicate-key cases can only be written as text.
    const std::string file = svtest::WriteText(dir + "/hostile.json", c.text);
    const std::string error = BuildError(file);
    // Only 400 characters are printed on failure, so a runaway message does not flood the log.
    EXPECT_EQ(error.rfind(file + ": " + c.expected, 0), 0u) << error.substr(0, 400);
    // Bounds the message, so neither the 100000 brackets nor the full deep path may be echoed
    // back.
    EXPECT_LT(error.size(), 600u);
  }
}

TEST(Scenario, NotJsonIsRefused) {
  // The text stops inside an array, so the parse fails before any scenario key is looked at.
  const std::string file = svtest::WriteText(svtest::ScratchDir() + "/bad.json", "{\"items\": [");
  EXPECT_EQ(BuildError(file).rfind(file + ": not valid JSON", 0), 0u);
}

// Runs the svhost executable as a separate process, so the command line, the out directory and the
// trace file are exercised end to end.
TEST(Scenario, RunWritesProjectJsonWithUiFlags) {
  const std::string dir = svtest::ScratchDir();
  json doc = WithPlugin(BaseScenario());
  doc["actions"].push_back({{"do", "set"}, {"layer", "Viz"}, {"param", 47}, {"value", 0}});
  const std::string file = svtest::WriteJson(dir + "/good.json", doc);
  const std::string trace = dir + "/trace.jsonl";
  // Exit code 0 is required before project.json is read, and the assertion stops the test
  // otherwise.
  ASSERT_EQ(svtest::RunCommand(svtest::SvhostExe() + " run " + file + " --out " + dir + "/out --trace " + trace +
                               " > /dev/null"),
            0);
  std::ifstream in(dir + "/out/project.json");
  json project = json::parse(in);
  EXPECT_FALSE(project.contains("error"));
  // A good run leaves "messages" as an empty array and has no "error" key.
  EXPECT_EQ(project["messages"], json::array());
  const json& fx = project["comps"][0]["layers"][0]["effects"][0];
  EXPECT_EQ(fx["matchName"], "sv Wavecrest");
  // Parameter indices are 1-based and the "params" array is 0-based, so index 24 is element 23.
  auto param = [&](int index) { return fx["params"][size_t(index - 1)]; };
  // 1 comes from the effect's "params" in the scenario, and parameter 16's value 3 from the first
  // action.
  EXPECT_EQ(param(24)["value"], 1);
  EXPECT_EQ(param(16)["value"], 3);
  EXPECT_EQ(param(17)["uiFlags"], 0);  // exponential falloff: its time is enabled
  EXPECT_EQ(param(29)["uiFlags"], 32); // range 2 keeps Instant
  EXPECT_EQ(param(48)["uiFlags"], 0);  // comp rate off: keyframes per second enabled
  EXPECT_EQ(param(4)["type"], "FIX_SLIDER");
  EXPECT_EQ(param(4)["value"], 1.0);
  EXPECT_EQ(param(14)["value"], json({32.0, 54.0}));

  // Every call is traced: Wavecrest's first calls copy its first label.
  const std::vector<json> calls = svtest::ReadTraceLines(trace);
  ASSERT_FALSE(calls.empty());
  // The very first traced call is made while PARAMS_SETUP is being handled.
  EXPECT_EQ(calls[0]["cmd"], "PARAMS_SETUP");
  EXPECT_EQ(calls[0]["fn"], "strcpy");
  int update_calls = 0;
  for (const json& j : calls) {
    if (j["fn"] == "PF_UpdateParamUI") {
      EXPECT_EQ(j["suite"], "PF Param Utils Suite");
      EXPECT_EQ(j["version"], 2);
      ++update_calls;
    }
  }
  EXPECT_EQ(update_calls % 25, 0); // 25 parameters per update
  // Together with the check above, this requires a non-zero multiple of 25, so a run with no
  // updates does not pass.
  EXPECT_GT(update_calls, 0);
}

TEST(Scenario, BrokenFileRunsNoActionAndExitsWithTheError) {
  const std::string dir = svtest::ScratchDir();
  json doc = WithPlugin(BaseScenario());
  // Parameter 2 is a choice from 1 to 3, so 9 makes actions[1] invalid. actions[0] itself is fine.
  doc["actions"].push_back({{"do", "set"}, {"layer", "Viz"}, {"param", 2}, {"value", 9}});
  const std::string file = svtest::WriteJson(dir + "/broken.json", doc);
  // Exit code 2 marks a refused scenario, and stderr is discarded as well. project.json is still
  // expected in the out directory.
  EXPECT_EQ(svtest::RunCommand(svtest::SvhostExe() + " run " + file + " --out " + dir + "/out > /dev/null 2>&1"), 2);
  std::ifstream in(dir + "/out/project.json");
  json project = json::parse(in);
  // The error is recorded in project.json, prefixed with the file name.
  EXPECT_EQ(project["error"], file + ": actions[1].value: a choice from 1 to 3 is expected (value 9)");
  // The first action (falloff 3) did not run.
  EXPECT_EQ(project["comps"][0]["layers"][0]["effects"][0]["params"][15]["value"], 1);
}

TEST(Scenario, AnInterruptStopsBetweenActionsAndProjectJsonSaysHowFar) {
  const std::string dir = svtest::ScratchDir();
  json doc = WithPlugin(BaseScenario());
  // A second action, so a full run counts 2 actions done.
  doc["actions"].push_back({{"do", "idle"}, {"count", 1}});
  const std::string file = svtest::WriteJson(dir + "/scenario.json", doc);
  const struct {
    const char* name;
    std::sig_atomic_t signal;
    bool interrupted;
    size_t done;
  } cases[] = {{"no signal", 0, false, 2}, {"a signal before the first action", SIGINT, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    svhost::Host host;
    svhost::Scenario s = svhost::Scenario::Load(file);
    s.Build(host);
    // The flag is set before Run starts, so a SIGINT case is already stopped at the first check
    // between actions and none runs.
    volatile std::sig_atomic_t flag = c.signal;
    svhost::ActionContext ctx{host, s.Directory(), dir, nullptr, &flag};
    bool interrupted = false;
    try {
      s.Run(ctx);
    } catch (const svhost::InterruptedError& e) {
      interrupted = true;
      // In this direct use the test writes project.json itself in the catch, passing the error
      // text and how many actions completed.
      svhost::WriteProjectJson(host, dir + "/project.json", e.what(), ctx.actionsDone);
    }
    EXPECT_EQ(interrupted, c.interrupted);
    EXPECT_EQ(ctx.actionsDone, c.done);
    // Only an interrupted run writes project.json here, so the uninterrupted case has nothing to
    // read.
    if (!c.interrupted) continue;
    std::ifstream in(dir + "/project.json");
    const json project = json::parse(in);
    EXPECT_EQ(project["error"], "interrupted");
    EXPECT_EQ(project["actionsDone"], 0);
  }
}
