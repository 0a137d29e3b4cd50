// Image items: a user's PNG as a layer's source, drawn by render and preview
// exactly as the file holds it, and refused at load when it cannot be read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "render/host_world.h"
#include "render/png_file.h"
#include "scenario_run.h"

namespace svhost {
namespace {

using nlohmann::json;

// A 4 x 2 picture with every pixel different, written as "logo.png" in `dir`.
RgbaImage WriteLogo(const std::string& dir, A_u_char alpha = 255) {
  // Red grows with x (0 to 180) and green with y (100, 150), so no two of the eight pixels match;
  // alpha is the caller's.
  HostWorld w(4, 2);
  for (A_long y = 0; y < 2; ++y)
    for (A_long x = 0; x < 4; ++x)
      w.At(x, y) = PF_Pixel{alpha, A_u_char(60 * x), A_u_char(100 + 50 * y), A_u_char(7 + x + y)};
  // The PNG is written, and the same world is returned as RGBA so it can be compared with what
  // render and preview write.
  WritePng(w.world(), dir + "/logo.png");
  return WorldToRgba(w.world());
}

// The comp is 4 x 2, the picture's own size, with one layer on item "logo"; the item is passed in
// so each test can vary how it is described.
json LogoScenario(const json& item, const json& actions) {
  return {
      {"items", {item}},
      {"comps", {{{"id", "main"}, {"width", 4}, {"height", 2}, {"layers", {{{"name", "Logo"}, {"source", "logo"}}}}}}},
      {"actions", actions}};
}

TEST(ImageItem, RenderAndPreviewDrawThePictureAsTheFileHoldsIt) {
  const std::string dir = svtest::ScratchDir();
  const RgbaImage logo = WriteLogo(dir);
  // Render draws the layer alone; the preview has its stamp turned off, and both must equal the
  // file's pixels exactly.
  const json actions = {{{"do", "render"}, {"layer", "Logo"}, {"times", {0}}, {"png", "plain%d.png"}},
                        {{"do", "preview"}, {"times", {0}}, {"png", "view%d.png"}, {"stamp", false}}};
  const auto run = svtest::RunScenario(LogoScenario({{"id", "logo"}, {"image", "logo.png"}}, actions), dir);
  ASSERT_EQ(run.error, "");
  EXPECT_EQ(ReadPng(run.OutFile("plain0.png")).rgba, logo.rgba);
  EXPECT_EQ(ReadPng(run.OutFile("view0.png")).rgba, logo.rgba);
  // The loaded item's kind and size come from the PNG.
  const Item& item = *run.host->project().items.at(0);
  EXPECT_EQ(item.kind, Item::Kind::Image);
  EXPECT_EQ(item.width, 4);
  EXPECT_EQ(item.height, 2);
}

TEST(ImageItem, UnreadablePicturesAreRefusedAtLoadNamingTheFile) {
  const std::string dir = svtest::ScratchDir();
  WriteLogo(dir);
  // Three names with a .png extension that are not pictures: plain text, a directory and a FIFO.
  std::ofstream(dir + "/text.png") << "not a picture";
  std::filesystem::create_directories(dir + "/folder.png");
  ASSERT_EQ(mkfifo((dir + "/fifo.png").c_str(), 0600), 0); // would block a reader forever
  struct Case {
    const char* name;
    json item;
    std::string error;
  };
  // Each error must name the item's file and give the reason.
  const std::vector<Case> cases = {
      {"a missing file", {{"id", "logo"}, {"image", "none.png"}}, "none.png: does not exist"},
      {"a file that is not a PNG", {{"id", "logo"}, {"image", "text.png"}}, "text.png: not a PNG file"},
      {"a folder", {{"id", "logo"}, {"image", "folder.png"}}, "folder.png: is not a regular file"},
      {"a FIFO", {{"id", "logo"}, {"image", "fifo.png"}}, "fifo.png: is not a regular file"},
      {"an image that is also a solid",
       {{"id", "logo"}, {"image", "logo.png"}, {"solid", {{"width", 4}, {"height", 2}}}},
       "an item is exactly one of \"audio\", \"solid\", \"pattern\" or \"image\""},
  };
  // logo.png exists in this folder, so the last case fails on the item's shape, not on its file.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No actions are run, so each error comes from loading the scenario.
    const auto run = svtest::RunScenario(LogoScenario(c.item, json::array()), dir);
    EXPECT_NE(run.error.find(c.error), std::string::npos) << run.error;
  }
}

} // namespace
} // namespace svhost
