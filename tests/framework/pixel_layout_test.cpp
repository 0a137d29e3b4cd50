/*
 * Checks the pixel layout table and its helpers. DescribePixelLayout maps each code from 0 to
 * kPixelLayoutCount - 1 to a bit depth and a channel order. Codes outside the table give 8 bits
 * and no order. ChannelPositionsOf turns an order into a byte index for each channel and refuses
 * the order None. IsEightBitLayout must agree with the table for codes inside it and call every
 * code above it eight-bit.
 */
#include "pixel_layout.h"

#include <gtest/gtest.h>

namespace {

using O = ChannelOrder;

TEST(PixelLayout, TableOfTwentyOneCodes) {
  const PixelLayoutInfo expected[kPixelLayoutCount] = {
      {8, O::ARGB},  {8, O::BGRA},  {8, O::RGBA},  {15, O::ARGB}, {15, O::BGRA}, {14, O::ARGB}, {14, O::BGRA},
      {16, O::ARGB}, {16, O::RGBA}, {32, O::ARGB}, {32, O::RGBA}, {32, O::BGRA}, {8, O::BGRA},  {15, O::BGRA},
      {32, O::BGRA}, {8, O::BGRA},  {8, O::BGRA},  {14, O::BGRA}, {14, O::BGRA}, {8, O::ARGB},  {32, O::ARGB},
  };
  for (int32_t code = 0; code < kPixelLayoutCount; ++code) {
    const PixelLayoutInfo got = DescribePixelLayout(code);
    EXPECT_EQ(got.bits, expected[code].bits) << "code " << code;
    EXPECT_EQ(got.order, expected[code].order) << "code " << code;
  }
}

// An order of None gives no channel positions, so ChannelPositionsOf returns false.
TEST(PixelLayout, CodesOutsideTheTableCountAsEightBitsWithoutOrder) {
  for (int32_t code : {21, 100, -1}) {
    EXPECT_EQ(DescribePixelLayout(code).bits, 8) << code;
    EXPECT_EQ(DescribePixelLayout(code).order, O::None) << code;
    ChannelPositions pos{};
    EXPECT_FALSE(ChannelPositionsOf(DescribePixelLayout(code).order, &pos));
  }
}

TEST(PixelLayout, ChannelPositionsPerOrder) {
  const struct {
    ChannelOrder order;
    ChannelPositions pos;
  } cases[] = {{O::ARGB, {1, 2, 3, 0}}, {O::BGRA, {2, 1, 0, 3}}, {O::RGBA, {0, 1, 2, 3}}};
  for (const auto& c : cases) {
    ChannelPositions pos{};
    ASSERT_TRUE(ChannelPositionsOf(c.order, &pos));
    EXPECT_EQ(pos.red, c.pos.red);
    EXPECT_EQ(pos.green, c.pos.green);
    EXPECT_EQ(pos.blue, c.pos.blue);
    EXPECT_EQ(pos.alpha, c.pos.alpha);
  }
}

TEST(PixelLayout, EightBitLayouts) {
  for (int32_t code = 0; code < 25; ++code) {
    // Codes 0, 1, 2, 12, 15, 16 and 19 are the ones the table lists at 8 bits, and codes past the
    // table count as eight-bit as well.
    const bool eight =
        code == 0 || code == 1 || code == 2 || code == 12 || code == 15 || code == 16 || code == 19 || code > 20;
    EXPECT_EQ(IsEightBitLayout(code), eight) << "code " << code;
  }
}

} // namespace
