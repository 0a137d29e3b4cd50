// The host's HLS to RGB colour callback arithmetic.
#include <gtest/gtest.h>

#include "host/image_ops.h"

namespace svhost {
namespace {

TEST(HlsToRgb, StandardModelRoundedToBytes) {
  // Inputs as the effects hand them: PF_Fixed values, each / 65536.
  const struct {
    PF_Fixed hue, lightness, saturation;
    A_u_char red, green, blue;
  } cases[] = {
      {0 << 16, 0x8000, 0x10000, 255, 0, 0},       {120 << 16, 0x8000, 0x10000, 0, 255, 0},
      {240 << 16, 0x8000, 0x10000, 0, 0, 255},     {60 << 16, 0x8000, 0x10000, 255, 255, 0},
      {491520, 0x8000, 0x10000, 255, 32, 0},   // 7.5 degrees: band 1's colour
      {15237120, 0x8000, 0x10000, 0, 32, 255}, // 232.5 degrees: band 31's colour
      {360 << 16, 0x8000, 0x10000, 255, 0, 0}, // a full turn is hue 0
      {300 << 16, 0x4000, 0x8000, 96, 32, 96}, // L 0.25, S 0.5: C 0.25, m 0.125
      {90 << 16, 0x8000, 0, 128, 128, 128},    // no saturation: grey, 127.5 rounds up
      {90 << 16, 0x10000, 0x10000, 255, 255, 255}, {90 << 16, 0, 0x10000, 0, 0, 0},
      {200 << 16, 0xC000, 0x10000, 128, 212, 255}, // L 0.75: green 212.4999.. + 0.5 floors to 212
  };
  for (const auto& c : cases) {
    PF_Pixel rgb{77, 1, 2, 3};
    HlsToRgb(c.hue / 65536.0, c.lightness / 65536.0, c.saturation / 65536.0, &rgb);
    EXPECT_EQ(rgb.red, c.red) << "hue " << c.hue / 65536.0;
    EXPECT_EQ(rgb.green, c.green) << "hue " << c.hue / 65536.0;
    EXPECT_EQ(rgb.blue, c.blue) << "hue " << c.hue / 65536.0;
    EXPECT_EQ(rgb.alpha, 77) << "alpha is the caller's";
  }
}

} // namespace
} // namespace svhost
