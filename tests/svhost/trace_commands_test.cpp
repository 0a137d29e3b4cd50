// The trace's command lines: after the calls a plug-in made during a command,
// one line for the command svhost sent, naming the layer, the effect's index,
// the layer time, the plug-in's answer and how long it took.
#include <gtest/gtest.h>

#include "scenario_files.h"
#include "test_paths.h"
#include "trace_lines.h"

namespace {

using nlohmann::json;

// One render of a test effect that reads its slider back through the host
// during the render (checkout_param, checkin_param) and otherwise copies its
// layer.
TEST(TraceCommands, EachCommandFollowsTheCallsMadeDuringIt) {
  const std::string dir = svtest::ScratchDir();
  const json doc = {{"items", {{{"id", "card"}, {"pattern", {{"width", 8}, {"height", 6}}}}}},
                    {"comps",
                     {{{"id", "main"},
                       {"width", 8},
                       {"height", 6},
                       {"fps", 25},
                       {"duration", 1},
                       {"layers",
                        {{{"name", "Card"},
                          {"source", "card"},
                          {"effects", {{{"plugin", svtest::BrokenEffectPlugin("crashes_on_value")}}}}}}}}}},
                    {"actions", {{{"do", "render"}, {"layer", "Card"}, {"times", {"2f"}}, {"png", "f_%d.png"}}}}};
  const std::string file = svtest::WriteJson(dir + "/scenario.json", doc);
  const std::string trace = dir + "/trace.jsonl";
  ASSERT_EQ(svtest::RunCommand(svtest::SvhostExe() + " run " + file + " --out " + dir + "/out --trace " + trace +
                               " > /dev/null 2> " + dir + "/stderr.txt"),
            0)
      << svtest::ReadAll(dir + "/stderr.txt");
  const json layer_id = json::parse(svtest::ReadAll(dir + "/out/project.json"))["comps"][0]["layers"][0]["id"];

  const std::vector<json> lines = svtest::ReadAllTraceLines(trace);
  std::vector<std::string> commands;
  for (const json& line : lines)
    if (svtest::IsCommandLine(line)) commands.push_back(line["command"]);
  EXPECT_EQ(commands, (std::vector<std::string>{"GLOBAL_SETUP", "PARAMS_SETUP", "SEQUENCE_SETUP", "FRAME_SETUP",
                                                "RENDER", "FRAME_SETDOWN", "SEQUENCE_SETDOWN", "GLOBAL_SETDOWN"}));

  // The render's two calls, then its own line; before them, the line of the
  // frame setup that came first.
  size_t render = 0;
  while (render < lines.size() && lines[render].value("command", "") != "RENDER") ++render;
  ASSERT_LT(render, lines.size());
  ASSERT_GE(render, 3u);
  EXPECT_EQ(lines[render - 3].value("command", ""), "FRAME_SETUP");
  EXPECT_EQ(lines[render - 2].value("fn", ""), "checkout_param");
  EXPECT_EQ(lines[render - 2].value("cmd", ""), "RENDER");
  EXPECT_EQ(lines[render - 1].value("fn", ""), "checkin_param");
  EXPECT_EQ(lines[render - 1].value("cmd", ""), "RENDER");

  json line = lines[render];
  ASSERT_TRUE(line.contains("ms"));
  EXPECT_TRUE(line["ms"].is_number());
  EXPECT_GE(line["ms"].get<double>(), 0.0);
  line.erase("ms");
  // Frame 2 at 25 frames a second of a layer that starts at 0: 0.08 s.
  EXPECT_EQ(line, json({{"command", "RENDER"},
                        {"plugin", "sv Broken Effect"},
                        {"layer", layer_id},
                        {"effect", 0},
                        {"time", 2.0 / 25.0},
                        {"result", 0}}));

  // Global commands name the plug-in only.
  json global = lines.back();
  global.erase("ms");
  EXPECT_EQ(global, json({{"command", "GLOBAL_SETDOWN"}, {"plugin", "sv Broken Effect"}, {"result", 0}}));
}

} // namespace
