// An image item's file is one of the run's inputs, as its audio and
// plug-ins are: no image, video or trace may be written over it, and the
// clean-up of an earlier run's outputs leaves it alone, whatever the name
// the scenario gives it (its extension included).
#include <gtest/gtest.h>

#include <filesystem>

#include "render/host_world.h"
#include "render/png_file.h"
#include "scenario_files.h"
#include "test_paths.h"

namespace {

using nlohmann::json;
using svtest::ReadAll;
namespace fs = std::filesystem;

std::string Quote(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A 4 x 2 picture written as a PNG under `path` (whatever its extension).
void WritePicture(const std::string& path) {
  svhost::HostWorld w(4, 2);
  for (A_long y = 0; y < 2; ++y)
    for (A_long x = 0; x < 4; ++x) w.At(x, y) = PF_Pixel{255, A_u_char(60 * x), A_u_char(100 + 50 * y), 7};
  svhost::WritePng(w.world(), path);
}

json PictureScenario(const std::string& file, const json& actions) {
  return {{"items", {{{"id", "logo"}, {"image", file}}}},
          {"comps",
           {{{"id", "main"},
             {"width", 4},
             {"height", 2},
             {"fps", 10},
             {"duration", 1},
             {"layers", {{{"name", "Logo"}, {"source", "logo"}}}}}}},
          {"actions", actions}};
}

TEST(ImageInput, NoOutputIsWrittenOverAnImageItemsFile) {
  const struct {
    const char* name;
    const char* file; // the image item's file, in the output folder
    json actions;
    std::string options;
    int exitCode;
    std::string message;
  } cases[] = {
      {"preview",
       "in0.png",
       {{{"do", "preview"}, {"times", {0}}, {"png", "in%d.png"}}},
       "",
       1,
       "the image would overwrite an image of the scenario"},
      {"render",
       "in0.png",
       {{{"do", "render"}, {"layer", "Logo"}, {"times", {0}}, {"png", "in%d.png"}}},
       "",
       1,
       "the image would overwrite an image of the scenario"},
      {"a second preview",
       "in.png",
       {{{"do", "preview"}, {"times", {0}}, {"png", "ok%d.png"}},
        {{"do", "preview"}, {"times", {0}}, {"png", "in.png"}}},
       "",
       1,
       "the image would overwrite an image of the scenario"},
      {"video",
       "in.gif",
       {{{"do", "video"}, {"from", 0}, {"to", 0.5}, {"file", "in.gif"}}},
       "",
       1,
       "the video would overwrite an image of the scenario"},
      {"trace", "in0.png", json::array(), "--trace in0.png", 2, "the trace would overwrite an image of the scenario"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = svtest::ScratchDir();
    const std::string picture = dir + "/" + c.file;
    WritePicture(picture);
    const std::string bytes = ReadAll(picture);
    const std::string scenario = svtest::WriteJson(dir + "/scenario.json", PictureScenario(c.file, c.actions));
    const std::string err = dir + "/captured.err";
    const int code = svtest::RunCommand("cd " + Quote(dir) + " && " + Quote(svtest::SvhostExe()) + " run " +
                                        Quote(scenario) + " --out . " + c.options + " >/dev/null 2>" + Quote(err));
    EXPECT_EQ(code, c.exitCode);
    EXPECT_NE(ReadAll(err).find(c.message), std::string::npos) << ReadAll(err);
    EXPECT_EQ(ReadAll(picture), bytes) << "the image item's file is kept as it was";
  }
}

} // namespace
