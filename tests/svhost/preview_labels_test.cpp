// What makes previews readable: guide names placed where they overlap
// nothing (or listed in the legend), round tick values for the top view's
// axes, and pictures stamped with their frame and named by frame number.
#include <gtest/gtest.h>

#include <cmath>

#include "preview/axis_ticks.h"
#include "preview/label_layout.h"
#include "render/png_file.h"
#include "scenario_run.h"

using nlohmann::json;
using svhost::LabelBox;
using svhost::LabelRequest;

namespace {

void ExpectBox(const std::optional<LabelBox>& box, const LabelBox& expected) {
  ASSERT_TRUE(box);
  EXPECT_EQ(box->left, expected.left);
  EXPECT_EQ(box->top, expected.top);
  EXPECT_EQ(box->width, expected.width);
  EXPECT_EQ(box->height, expected.height);
}

// A legend of one 16-pixel line per name in the top left corner.
LabelBox LegendOfLines(const std::vector<size_t>& left_out) { return {0, 0, 100, 16.0 * double(left_out.size())}; }

} // namespace

TEST(PreviewLabels, NamesTakeTheFirstFreePlaceAndTheRestGoToTheLegend) {
  // Five names 30 x 12 at one point (150, 50) of a 200 x 100 picture: right
  // above (160, 34), right below (160, 54), left above (110, 34), left below
  // (110, 54), and the fifth has no place left.
  std::vector<LabelRequest> requests(5, LabelRequest{{150, 50}, 30, 12});
  // One more at (20, 30): right above would be (30, 14), but the legend of
  // one line covers rows 0 to 16 once the fifth is left out: right below.
  requests.push_back({{20, 30}, 30, 12});
  // A name near the right edge goes to the left: (195 - 10 - 30, 90 - 4 - 12).
  requests.push_back({{195, 90}, 30, 12});
  const svhost::LabelLayout layout = svhost::PlaceLabels(requests, {}, 200, 100, LegendOfLines);
  const struct {
    size_t request;
    LabelBox box;
  } cases[] = {{0, {160, 34, 30, 12}}, {1, {160, 54, 30, 12}}, {2, {110, 34, 30, 12}},
               {3, {110, 54, 30, 12}}, {5, {30, 34, 30, 12}},  {6, {155, 74, 30, 12}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    ExpectBox(layout.placed[c.request], c.box);
  }
  EXPECT_FALSE(layout.placed[4]);
  EXPECT_EQ(layout.leftOut, std::vector<size_t>{4});
  ExpectBox(layout.legend, {0, 0, 100, 16});
}

TEST(PreviewLabels, PlacedNamesOverlapNoNameReservedBoxOrLegend) {
  // A dense rig: 40 guides along a short diagonal, a stamp reserved at the
  // bottom left.
  std::vector<LabelRequest> requests;
  for (int i = 0; i < 40; ++i) requests.push_back({{100.0 + 3 * i, 60.0 + 2 * i}, 50, 12});
  const LabelBox stamp{4, 180, 90, 16};
  const svhost::LabelLayout layout = svhost::PlaceLabels(requests, {stamp}, 320, 200, LegendOfLines);
  std::vector<LabelBox> seen = {stamp};
  if (layout.legend) seen.push_back(*layout.legend);
  size_t placed = 0;
  for (size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(i);
    if (!layout.placed[i]) continue;
    ++placed;
    const LabelBox& b = *layout.placed[i];
    EXPECT_TRUE(b.Inside(320, 200));
    for (const LabelBox& other : seen) EXPECT_FALSE(b.Overlaps(other));
    seen.push_back(b);
  }
  EXPECT_EQ(placed + layout.leftOut.size(), requests.size());
  ASSERT_FALSE(layout.leftOut.empty());
  ExpectBox(layout.legend, LegendOfLines(layout.leftOut));
}

TEST(PreviewLabels, AxisTicksAreRoundNumbersInTheRange) {
  const struct {
    double lo, hi;
    int most;
    std::vector<double> ticks;
  } cases[] = {
      {0, 1000, 5, {0, 200, 400, 600, 800, 1000}},
      {-130, 420, 5, {0, 200, 400}},
      {-1000, 1000, 4, {-1000, -500, 0, 500, 1000}},
      {0.1, 1.1, 4, {0.5, 1.0}},
      {-2666, 640, 8, {-2500, -2000, -1500, -1000, -500, 0, 500}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + " to " + std::to_string(c.hi));
    const std::vector<double> ticks = svhost::AxisTicks(c.lo, c.hi, c.most);
    ASSERT_EQ(ticks.size(), c.ticks.size());
    for (size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9);
  }
}

TEST(PreviewLabels, FramesAreStampedAndNamedByFrameNumber) {
  json doc = json::parse(R"({
    "items": [{"id": "grey", "solid": {"width": 40, "height": 40, "color": [255, 90, 90, 90]}}],
    "comps": [{"id": "main", "width": 320, "height": 180, "fps": 30, "duration": 4, "layers": [
      {"name": "Card", "source": "grey", "transform": {"position": [160, 90, 0]}}]}],
    "actions": [{"do": "preview", "times": [0, "45f", 2], "png": "f_%03f.png"},
                {"do": "preview", "times": [0], "png": "clean_%d.png", "stamp": false}]
  })");
  const svtest::ScenarioRun run = svtest::RunScenario(doc);
  ASSERT_EQ(run.error, "");
  // The stamp sits in the lower left corner: white text on a dark box.
  auto brightest_in_corner = [](const svhost::RgbaImage& image) {
    int most = 0;
    for (int y = 150; y < 180; ++y)
      for (int x = 0; x < 80; ++x) most = std::max(most, int(image.rgba[(size_t(y) * 320 + size_t(x)) * 4]));
    return most;
  };
  for (const char* name : {"f_000.png", "f_045.png", "f_060.png"}) {
    SCOPED_TRACE(name);
    EXPECT_GT(brightest_in_corner(svhost::ReadPng(run.OutFile(name))), 200);
  }
  EXPECT_EQ(brightest_in_corner(svhost::ReadPng(run.OutFile("clean_0.png"))), 0);
}
