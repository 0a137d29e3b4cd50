// A trace that could not be written is told in project.json's messages, not
// only on standard error: project.json is what a user or a script reads.
#include <gtest/gtest.h>

#include "scenario_files.h"
#include "test_paths.h"

namespace {

using nlohmann::json;

TEST(TraceFailure, ATraceThatCouldNotBeWrittenIsInProjectJson) {
  const std::string dir = svtest::ScratchDir();
  const json scenario = {
      {"items", {{{"id", "plate"}, {"solid", {{"width", 8}, {"height", 8}}}}}},
      {"comps",
       {{{"id", "main"},
         {"width", 8},
         {"height", 8},
         {"layers",
          {{{"name", "Viz"}, {"source", "plate"}, {"effects", {{{"plugin", svtest::WavecrestPlugin()}}}}}}}}}},
      {"actions", json::array()}};
  const std::string file = svtest::WriteJson(dir + "/scenario.json", scenario);
  const int code = svtest::RunCommand(svtest::SvhostExe() + " run " + file + " --out " + dir +
                                      "/out --trace /dev/full >/dev/null 2>/dev/null");
  EXPECT_EQ(code, 1);
  const json project = json::parse(svtest::ReadAll(dir + "/out/project.json"));
  EXPECT_EQ(project["messages"], json({"/dev/full: cannot write: No space left on device"}));
}

} // namespace
