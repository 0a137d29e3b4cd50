// The actions on a custom control in scenario files: what is refused before
// anything runs, and a run that clicks, draws and writes the control's PNG.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/host.h"
#include "render/png_file.h"
#include "scenario/scenario.h"
#include "scenario_files.h"
#include "test_paths.h"
#include "trace_lines.h"

using nlohmann::json;

namespace {

// Builds a 320 x 180 comp of 4 seconds at 30 fps with two layers on one solid: "Viz" carries one
// effect and "Bare" carries none. "actions" starts empty, so the first action a test appends is
// actions[0].
json ControlScenario() {
  json doc = json::parse(R"({
    "items": [{"id": "plate", "solid": {"width": 320, "height": 180, "color": [255, 30, 30, 30]}}],
    "comps": [{"id": "main", "width": 320, "height": 180, "fps": 30, "duration": 4,
               "layers": [{"name": "Viz", "source": "plate", "effects": [{"plugin": "PLUGIN"}]},
                          {"name": "Bare", "source": "plate"}]}],
    "actions": []
  })");
  // The plug-in path is known only at run time, so it is written into the parsed document rather
  // than into the JSON text.
  doc["comps"][0]["layers"][0]["effects"][0]["plugin"] = svtest::WavecrestPlugin();
  return doc;
}

// Writes the document to a file, loads it and builds it on a fresh Host. It returns the exception
// text after its first ": ", so a message such as "<prefix>: actions[0].y: missing key" comes back
// as "actions[0].y: missing key".
std::string BuildError(const json& doc) {
  const std::string file = svtest::WriteJson(svtest::ScratchDir() + "/scenario.json", doc);
  svhost::Host host;
  try {
    svhost::Scenario s = svhost::Scenario::Load(file);
    s.Build(host);
  } catch (const std::exception& e) {
    const std::string text = e.what();
    return text.substr(text.find(": ") + 2);
  }
  // An empty string means the build succeeded. Every expected text is non-empty, so a case that
  // builds fails the comparison.
  return "";
}

} // namespace

// Every case must be refused while the scenario builds, before any action runs, and the error text
// names the offending key path.
TEST(ControlActions, BrokenActionsAreRefusedBeforeAnyRuns) {
  struct Case {
    const char* name;
    json action; // or, with "app", the top-level app object
    const char* expected;
  } cases[] = {
      {"point missing", json{{"do", "press"}, {"layer", "Viz"}, {"x", 1}}, "actions[0].y: missing key"},
      {"point beyond 16 bits", json{{"do", "drag"}, {"layer", "Viz"}, {"x", 40000}, {"y", 1}},
       "actions[0].x: must lie between -32768 and 32767 (value 40000)"},
      {"unknown key", json{{"do", "click"}, {"layer", "Viz"}, {"x", 1}, {"y", 1}, {"button", 2}},
       "actions[0].button: unknown key"},
      {"layer without effects", json{{"do", "release"}, {"layer", "Bare"}, {"x", 1}, {"y", 1}},
       "actions[0].effect: the layer has 0 effect(s) (value 0)"},
      {"absolute image name", json{{"do", "drawControl"}, {"layer", "Viz"}, {"png", "/tmp/row.png"}},
       "actions[0].png: the file name must be relative to the output folder (value \"/tmp/row.png\")"},
      {"image name leaving the folder", json{{"do", "drawControl"}, {"layer", "Viz"}, {"png", "a/../../row.png"}},
       "actions[0].png: the file name must not leave the output folder (\"..\") (value \"a/../../row.png\")"},
      {"image name of a folder", json{{"do", "drawControl"}, {"layer", "Viz"}, {"png", "shots/"}},
       "actions[0].png: it names a folder, not a file (value \"shots/\")"},
      {"zoom below 1", json{{"do", "drawControl"}, {"layer", "Viz"}, {"png", "row.png"}, {"zoom", 0}},
       "actions[0].zoom: must lie between 1 and 64 (value 0)"},
      {"background of two parts", json{{"app", {{"background", {1, 2}}}}},
       "app.background: a colour here is [red, green, blue] (value [1,2])"},
      {"background beyond 255", json{{"app", {{"background", {1, 2, 256}}}}},
       "app.background[2]: must lie between 0 and 255 (value 256)"},
      {"unknown app key", json{{"app", {{"tool", "pen"}}}}, "app.tool: unknown key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json doc = ControlScenario();
    // A case holding "app" puts that object at the top level. Any other case becomes the only
    // action, which is why those texts say actions[0].
    if (c.action.contains("app"))
      doc["app"] = c.action["app"];
    else
      doc["actions"].push_back(c.action);
    EXPECT_EQ(BuildError(doc), c.expected);
  }
}

// Runs the built svhost as its own process with an output folder and a call trace, then checks the
// PNG, the trace and project.json.
TEST(ControlActions, RunClicksDrawsAndWritesTheControl) {
  const std::string dir = svtest::ScratchDir();
  json doc = ControlScenario();
  // The control's frame is 300 x 15 pixels. At zoom 2 the PNG must be 600 x 30.
  doc["panel"] = {{"left", 0}, {"top", 0}, {"right", 300}, {"bottom", 15}};
  doc["app"] = {{"background", {60, 60, 60}}};
  // The drag comes before any press, so it is skipped with a message rather than failing the run.
  doc["actions"] = json::array({
      {{"do", "drag"}, {"layer", "Viz"}, {"x", 10}, {"y", 7}},
      {{"do", "click"}, {"layer", "Viz"}, {"x", 10}, {"y", 7}},
      {{"do", "drawControl"}, {"layer", "Viz"}, {"png", "shots/row.png"}, {"zoom", 2}},
  });
  const std::string file = svtest::WriteJson(dir + "/scenario.json", doc);
  const std::string trace = dir + "/trace.jsonl";
  ASSERT_EQ(svtest::RunCommand(svtest::SvhostExe() + " run " + file + " --out " + dir + "/out --trace " + trace +
                               " > " + dir + "/stdout.txt 2> " + dir + "/stderr.txt"),
            0);

  // Zoom 2: every pixel of the 300 x 15 control is a 2 x 2 square; the
  // frame's corner shows the background.
  const svhost::RgbaImage png = svhost::ReadPng(dir + "/out/shots/row.png");
  EXPECT_EQ(png.width, 600);
  EXPECT_EQ(png.height, 30);
  // Indices 0 and 1 are the first two pixels of row 0, and 600 is the first pixel of row 1. All
  // three lie in the 2 x 2 square of control pixel (0, 0).
  for (size_t i : {size_t(0), size_t(1), size_t(600)})
    EXPECT_EQ(std::vector<uint8_t>(png.rgba.begin() + i * 4, png.rgba.begin() + i * 4 + 4),
              (std::vector<uint8_t>{60, 60, 60, 255}));

  // The click outside the button asks for no drags: press, then a redraw.
  // The drawControl is the second draw event.
  std::vector<std::string> events;
  // Each trace line is a JSON call record. Only these two functions are mapped to events, and
  // their order is kept.
  for (const json& call : svtest::ReadTraceLines(trace)) {
    if (call["fn"] == "PF_GetDrawingReference") events.push_back("draw");
    if (call["fn"] == "PF_InvalidateRect") events.push_back("invalidate");
  }
  EXPECT_EQ(events, (std::vector<std::string>{"invalidate", "draw", "draw"}));

  // project.json's "messages" is an array of strings.
  std::ifstream project(dir + "/out/project.json");
  const json messages = json::parse(project)["messages"];
  bool dragSkipped = false;
  for (const auto& m : messages) {
    dragSkipped = dragSkipped || m == "drag skipped: the mouse is not pressed on a custom control";
    // Host messages about Drawbot misuse, such as double releases, contain "Drawbot". This check
    // therefore fails if the plug-in misused any Drawbot object.
    EXPECT_EQ(m.get<std::string>().find("Drawbot"), std::string::npos) << m;
  }
  EXPECT_TRUE(dragSkipped) << messages.dump();
}
