// A run removes, before its first action, what an earlier run left under the
// names it writes: a run that stops part-way leaves no picture of another run
// beside a project.json that reports its own error. Files under other names,
// and links, stay.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_process.h"
#include "scenario_files.h"
#include "test_paths.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A card with Ripplefold: its command row drawn, then two previews.
json RigScenario(bool failing_first) {
  json actions = json::array();
  // A control frame of no width: the draw fails when the action runs.
  if (failing_first) actions.push_back({{"do", "drawControl"}, {"layer", "Card"}, {"png", "empty.png"}});
  actions.push_back({{"do", "drawControl"}, {"layer", "Card"}, {"png", "row.png"}});
  actions.push_back({{"do", "preview"}, {"times", {0, 1}}, {"png", "shots/p_%d.png"}});
  json doc = {
      {"items", {{{"id", "plate"}, {"solid", {{"width", 64}, {"height", 48}, {"color", {255, 9, 9, 9}}}}}}},
      {"comps",
       {{{"id", "main"},
         {"width", 64},
         {"height", 48},
         {"layers",
          {{{"name", "Card"}, {"source", "plate"}, {"effects", {{{"plugin", svtest::RipplefoldPlugin()}}}}}}}}}},
      {"actions", actions}};
  if (failing_first) doc["panel"] = {{"right", 0}};
  return doc;
}

int RunSvhost(const std::string& dir, const json& doc) {
  const std::string file = svtest::WriteJson(dir + "/scenario.json", doc);
  return svtest::RunProcess({svtest::SvhostExe(), "run", file, "--out", dir + "/out"}).exitCode;
}

} // namespace

TEST(EarlierOutputs, AFailedRunLeavesNoPictureOfAnEarlierRun) {
  const std::string dir = svtest::ScratchDir();
  const std::string out = dir + "/out";
  ASSERT_EQ(RunSvhost(dir, RigScenario(false)), 0);
  for (const char* name : {"row.png", "shots/p_0.png", "shots/p_1.png"}) ASSERT_TRUE(fs::exists(out + "/" + name));
  svtest::WriteText(out + "/mine.png", "the user's own file");
  svtest::WriteText(dir + "/kept.png", "reached through a link");
  fs::remove(out + "/shots/p_1.png");
  fs::create_symlink(dir + "/kept.png", out + "/shots/p_1.png");

  ASSERT_EQ(RunSvhost(dir, RigScenario(true)), 1);
  const json project = json::parse(svtest::ReadAll(out + "/project.json"));
  EXPECT_EQ(project["error"].get<std::string>().find("drawControl: the control's frame in the panel is empty") !=
                std::string::npos,
            true)
      << project["error"];
  struct Case {
    const char* name;
    bool present;
  } cases[] = {{"row.png", false}, {"shots/p_0.png", false}, {"empty.png", false}, {"mine.png", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs::exists(out + "/" + c.name), c.present);
  }
  EXPECT_TRUE(fs::is_symlink(out + "/shots/p_1.png"));
  EXPECT_EQ(svtest::ReadAll(dir + "/kept.png"), "reached through a link");
  EXPECT_EQ(svtest::ReadAll(out + "/mine.png"), "the user's own file");
}
