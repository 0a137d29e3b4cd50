// What image items cost follows the files, not the scenario's words: items
// naming one file (under any spelling, through a link or a hard link) share
// one decoded picture; a file's signature is checked before anything else
// of it is read; and a name that cannot reach a file says why.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "render/host_world.h"
#include "render/png_file.h"
#include "scenario_run.h"

namespace svhost {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

void WritePicture(const std::string& path, A_u_char red) {
  HostWorld w(4, 2);
  for (A_long y = 0; y < 2; ++y)
    for (A_long x = 0; x < 4; ++x) w.At(x, y) = PF_Pixel{255, red, A_u_char(10 * x), A_u_char(20 * y)};
  WritePng(w.world(), path);
}

json Items(const std::vector<std::string>& files) {
  json items = json::array();
  for (size_t i = 0; i < files.size(); ++i) items.push_back({{"id", "p" + std::to_string(i)}, {"image", files[i]}});
  return {{"items", items}, {"comps", json::array()}, {"actions", json::array()}};
}

TEST(ImageSharing, ItemsNamingOneFileShareOneDecode) {
  const std::string dir = svtest::ScratchDir();
  WritePicture(dir + "/logo.png", 200);
  WritePicture(dir + "/same_pixels.png", 200); // the same picture in another file
  fs::create_directories(dir + "/sub");
  fs::create_symlink(dir + "/logo.png", dir + "/link.png");
  fs::create_hard_link(dir + "/logo.png", dir + "/hard.png");
  const auto run = svtest::RunScenario(Items({"logo.png", "sub/../logo.png", "./logo.png", dir + "/logo.png",
                                              "link.png", "hard.png", "same_pixels.png"}),
                                       dir);
  ASSERT_EQ(run.error, "");
  const auto& items = run.host->project().items;
  ASSERT_EQ(items.size(), 7u);
  const PF_Pixel* shared = items[0]->pixels->data();
  const size_t shared_bytes = items[0]->pixels->size() * sizeof(PF_Pixel);
  for (size_t i = 1; i < 6; ++i) {
    SCOPED_TRACE(items[i]->path);
    EXPECT_EQ(items[i]->pixels->data(), shared);
    EXPECT_EQ(items[i]->width, 4);
    EXPECT_EQ(items[i]->height, 2);
  }
  EXPECT_NE(items[6]->pixels->data(), shared) << "another file is another picture";
  ASSERT_EQ(items[6]->pixels->size(), items[0]->pixels->size());
  EXPECT_EQ(std::memcmp(items[6]->pixels->data(), shared, shared_bytes), 0);
  // Straight from the file to the worlds' order: alpha, red, green, blue.
  const PF_Pixel p = (*items[0]->pixels)[1 * 4 + 3];
  EXPECT_EQ(p.alpha, 255);
  EXPECT_EQ(p.red, 200);
  EXPECT_EQ(p.green, 30);
  EXPECT_EQ(p.blue, 20);
}

TEST(ImageSharing, NamesThatReachNoPictureSayWhy) {
  const std::string dir = svtest::ScratchDir();
  fs::create_symlink(dir + "/loop_b.png", dir + "/loop_a.png");
  fs::create_symlink(dir + "/loop_a.png", dir + "/loop_b.png");
  fs::create_symlink(dir + "/gone.png", dir + "/dangling.png");
  const struct {
    const char* file;
    std::string error;
  } cases[] = {
      {"loop_a.png", "loop_a.png: is a loop of symbolic links, not a file"},
      {"dangling.png", "dangling.png: does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto run = svtest::RunScenario(Items({c.file}), dir);
    EXPECT_NE(run.error.find(c.error), std::string::npos) << run.error;
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// A file of 2 GB that is not a PNG (a sparse one: it takes no disk) is
// refused from its first bytes, by a process allowed 1 GB of address space:
// a reader that took the file whole first would run out of memory.
TEST(ImageSharing, AFileThatIsNotAPngIsRefusedFromItsSignature) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer needs more address space than the limit";
  const std::string dir = svtest::ScratchDir();
  const std::string big = dir + "/huge.png";
  std::ofstream(big) << "not a picture";
  fs::resize_file(big, uint64_t(2) << 30);
  const std::string scenario = svtest::WriteJson(dir + "/scenario.json", Items({"huge.png"}));
  const std::string err = dir + "/err.txt";
  const int code = svtest::RunCommand("ulimit -v 1048576 && '" + svtest::SvhostExe() + "' run '" + scenario +
                                      "' --out '" + dir + "/out' >/dev/null 2>'" + err + "'");
  EXPECT_EQ(code, 2);
  const std::string text = svtest::ReadAll(err);
  EXPECT_NE(text.find("huge.png: not a PNG file"), std::string::npos) << text;
}

} // namespace
} // namespace svhost
