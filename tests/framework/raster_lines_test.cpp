/*
 * Checks that DrawMarkerCross paints both diagonals of an image in opaque red, in whatever channel
 * order and depth the layout gives, and that DrawMarkerLine skips points outside the image and
 * includes both ends. Each test fills a TestImage, draws into its info, then compares either the
 * raw channels of one pixel or a picture of which pixels were touched. Where rows carry padding,
 * PaddingIs confirms that drawing never writes past a row's last pixel.
 */
#include "raster_lines.h"

#include "test_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Images here start zero-filled, so a pixel counts as drawn when any of its first four bytes
// became nonzero.
bool Drawn(const uint8_t* p) { return p[0] || p[1] || p[2] || p[3]; }

// ---------------------------------------------------------------- colour per layout

struct ColourCase {
  // Passed straight to TestImage as the layout code; bytesPerPixel is what ChannelsOf uses to
  // choose the element type.
  int32_t layout;
  int32_t bytesPerPixel;
  std::vector<double> channels; // in memory order
};

// Reads the four channels of pixel (0, 0) and widens them to double, so 8-bit, 16-bit and float
// results compare against one vector type.
template <typename Element>
std::vector<double> ChannelsOf(TestImage& image) {
  std::vector<double> out;
  for (int i = 0; i < 4; ++i) out.push_back(double(image.Channel<Element>(0, 0, i)));
  return out;
}

// 8-byte pixels are read as four uint16_t, 16-byte pixels as four float, and any other size as
// four bytes.
std::vector<double> ChannelsOf(TestImage& image) {
  switch (image.info.bytesPerPixel) {
    case 8: return ChannelsOf<uint16_t>(image);
    case 16: return ChannelsOf<float>(image);
    default: return ChannelsOf<uint8_t>(image);
  }
}

TEST(MarkerCross, OneByOneImageBecomesOpaqueRedInItsLayout) {
  const ColourCase cases[] = {
      {0, 4, {255, 255, 0, 0}},       // 8-bit ARGB
      {1, 4, {0, 0, 255, 255}},       // 8-bit BGRA
      {2, 4, {255, 0, 0, 255}},       // 8-bit RGBA
      {3, 8, {32767, 32767, 0, 0}},   // 15-bit ARGB
      {5, 8, {16383, 16383, 0, 0}},   // 14-bit ARGB
      {8, 8, {65535, 0, 0, 65535}},   // 16-bit RGBA
      {9, 16, {1.0, 1.0, 0.0, 0.0}},  // float ARGB
      {11, 16, {0.0, 0.0, 1.0, 1.0}}, // float BGRA
  };
  for (const ColourCase& c : cases) {
    // In a 1 x 1 image both diagonals cover the single pixel, so its channels are the full drawn
    // colour.
    TestImage image(1, 1, c.layout, c.bytesPerPixel);
    DrawMarkerCross(image.info, true);
    EXPECT_EQ(ChannelsOf(image), c.channels) << "layout " << c.layout;
  }
}

TEST(MarkerCross, AlphaStaysZeroWhenNotOpaque) {
  // ARGB with opaque false: alpha (byte 0) stays 0 and red (byte 1) becomes 255.
  TestImage image(1, 1, 0, 4);
  DrawMarkerCross(image.info, false);
  EXPECT_EQ(image.bytes, (std::vector<uint8_t>{0, 255, 0, 0}));
}

TEST(MarkerCross, LayoutsWithoutChannelOrderAreLeftAlone) {
  // Layout 21, filled with 0x5A: every byte must be unchanged, so DrawMarkerCross draws nothing
  // for this layout.
  TestImage image(2, 2, 21, 4, 0, 0x5A);
  DrawMarkerCross(image.info, true);
  EXPECT_EQ(image.bytes, std::vector<uint8_t>(image.bytes.size(), 0x5A));
}

// ---------------------------------------------------------------- Bresenham

TEST(MarkerCross, DiagonalsFollowIntegerBresenham) {
  const struct {
    int32_t width, height;
    const char* picture;
  } cases[] = {
      {6, 3, "XX..XX|..XX..|XX..XX"},          // x-major
      {2, 5, "XX|XX|.X|XX|XX"},                // y-major
      {5, 5, "X...X|.X.X.|..X..|.X.X.|X...X"}, // equal: both axes every step
      {4, 1, "XXXX"},
  };
  for (const auto& c : cases) {
    // Four bytes of padding per row, all zero, so any stray write into the padding fails
    // PaddingIs(0).
    TestImage image(c.width, c.height, 0, 4, 4, 0);
    DrawMarkerCross(image.info, true);
    EXPECT_EQ(image.Picture(Drawn), c.picture) << c.width << " x " << c.height;
    EXPECT_TRUE(image.PaddingIs(0));
  }
}

TEST(MarkerLine, PixelsOutsideTheImageAreSkipped) {
  TestImage image(3, 3, 0, 4, 4, 0);
  // Of (-2,-2)..(4,4) only (0,0), (1,1) and (2,2) lie inside 3 x 3; the other points are dropped,
  // not moved onto the edge.
  DrawMarkerLine(image.info, -2, -2, 4, 4, true);
  DrawMarkerLine(image.info, 5, 0, 5, 2, true); // wholly to the right
  EXPECT_EQ(image.Picture(Drawn), "X..|.X.|..X");
  EXPECT_TRUE(image.PaddingIs(0));
}

TEST(MarkerLine, EndsAreIncludedInEitherDirection) {
  TestImage image(5, 2, 0, 4);
  // Drawn right to left, the line still covers x 0 through 4; the zero-length line draws its
  // single point.
  DrawMarkerLine(image.info, 4, 1, 0, 1, true);
  DrawMarkerLine(image.info, 2, 0, 2, 0, true); // a single point
  EXPECT_EQ(image.Picture(Drawn), "..X..|XXXXX");
}

} // namespace
