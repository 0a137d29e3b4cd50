// Image file name patterns: one %d for the frame's position, names that stay
// inside the output folder.
#include <gtest/gtest.h>

#include "render/image_name_pattern.h"

namespace svhost {
namespace {

struct NameCase {
  const char* pattern;
  long long index;
  const char* name;
};

TEST(RenderNamePattern, NamesFramesByPosition) {
  const NameCase cases[] = {
      {"viz_%d.png", 0, "viz_0.png"},
      {"viz_%d.png", 12, "viz_12.png"},
      {"viz_%04d.png", 7, "viz_0007.png"},
      {"viz_%04d.png", 12345, "viz_12345.png"},
      {"viz_%3d.png", 5, "viz_  5.png"},
      {"%d", 3, "3"},
      {"frames/a_%02d.png", 4, "frames/a_04.png"},
      {"100%%_%d.png", 1, "100%_1.png"},
      {"./v%d.png", 2, "./v2.png"},
  };
  for (const NameCase& c : cases) {
    std::string problem;
    const auto pattern = ImageNamePattern::Parse(c.pattern, &problem);
    ASSERT_TRUE(pattern) << c.pattern << ": " << problem;
    EXPECT_EQ(pattern->Name(c.index), c.name) << c.pattern;
  }
}

TEST(RenderNamePattern, RefusesPatternsWithoutOneFrameNumberOrOutsideTheFolder) {
  const struct {
    const char* pattern;
    const char* problem;
  } cases[] = {
      {"viz.png", "needs one %d"},
      {"viz_%d_%d.png", "more than one %d"},
      {"viz_%s.png", "only %d"},
      {"viz_%d_%s.png", "only %d"},
      {"viz_%ld.png", "only %d"},
      {"viz_%-4d.png", "only %d"},
      {"viz_%d%", "only %d"},
      {"viz_%100d.png", "only %d"},
      {"../x_%d.png", "must not leave the output folder"},
      {"a/../../x_%d.png", "must not leave the output folder"},
      {"/tmp/x_%d.png", "relative to the output folder"},
      {"x_%d/", "names a folder"},
  };
  for (const auto& c : cases) {
    std::string problem;
    EXPECT_FALSE(ImageNamePattern::Parse(c.pattern, &problem)) << c.pattern;
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.pattern << ": " << problem;
  }
}

} // namespace
} // namespace svhost
