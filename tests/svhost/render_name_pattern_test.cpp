// Image file name patterns: one %d for the frame's position, names that stay
// inside the output folder.
#include <gtest/gtest.h>

#include "render/image_name_pattern.h"

namespace svhost {
namespace {

// Parses image file name patterns with ImageNamePattern::Parse, then checks the names they give
// and the patterns they refuse. A refused parse gives an empty result and fills the problem text.
// A parsed pattern names a frame by its position (%d) or its frame number (%f). NameCase pairs a
// pattern and a position with the expected name.
struct NameCase {
  const char* pattern;
  long long index;
  const char* name;
};

TEST(RenderNamePattern, NamesFramesByPosition) {
  // Widths pad but never cut: %04d gives 0007 for 7 and all of 12345, %3d pads with spaces, and %%
  // stands for one percent sign.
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
  // Only a plain %d with an optional small width passes. Length modifiers, the - flag, a lone % at
  // the end and a width of 100 are refused, as are paths climbing above the folder, absolute paths
  // and a trailing slash.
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

TEST(RenderNamePattern, PercentFNamesByFrameNumberAndPercentDByPosition) {
  // NameOf takes both the position and the frame number. %f uses the frame and %d the position, so
  // p_%d.png at position 2 of frame 45 gives p_2.png.
  const struct {
    const char* pattern;
    size_t position;
    long long frame;
    const char* name;
  } cases[] = {
      {"f_%03f.png", 2, 45, "f_045.png"},     {"f_%f.png", 0, 1234, "f_1234.png"}, {"p_%d.png", 2, 45, "p_2.png"},
      {"100%%f_%d.png", 1, 9, "100%f_1.png"}, {"top_%2f.png", 3, 7, "top_ 7.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::string problem;
    const auto pattern = ImageNamePattern::Parse(c.pattern, &problem);
    ASSERT_TRUE(pattern) << problem;
    EXPECT_EQ(pattern->NameOf(c.position, c.frame), c.name);
  }
  std::string problem;
  // A pattern holds one counter, %d or %f, not both.
  EXPECT_FALSE(ImageNamePattern::Parse("a_%d_%f.png", &problem));
  EXPECT_EQ(problem, "the pattern has more than one %d or %f");
}

} // namespace
} // namespace svhost
