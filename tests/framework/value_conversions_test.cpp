/*
 * Checks each numeric conversion against tables of exact results, including rounding ties, both
 * range ends, values far past them and NaN.
 */
#include "value_conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct FixedCase {
  double x;
  PF_Fixed expected;
};

TEST(Fixed, RoundsHalfAwayFromZeroAndSaturates) {
  // 16.16 scales by 65536 (1.5 gives 98304) and ties go away from zero; 32768.0 would be 2^31, one
  // past INT32_MAX, so it saturates.
  const FixedCase cases[] = {
      {0.0, 0},
      {1.5, 98304},
      {2.5, 163840},
      {-0.5, -32768},
      {0.5 / 65536, 1},   // half a unit rounds up...
      {-0.5 / 65536, -1}, // ...and down for negatives
      {0.49 / 65536, 0},
      {-0.49 / 65536, 0},
      {32767.0 + 65535.0 / 65536, INT32_MAX}, // the largest 16.16 value
      {32768.0, INT32_MAX},
      {1e12, INT32_MAX},
      {-32768.0, INT32_MIN},
      {-32769.0, INT32_MIN},
      {-1e12, INT32_MIN},
      {kNaN, 0},
  };
  for (const FixedCase& c : cases) EXPECT_EQ(Fixed(c.x), c.expected) << "x = " << c.x;
}

TEST(TruncToInt32, TruncatesTowardZeroAndSaturates) {
  const struct {
    double x;
    int32_t expected;
  } cases[] = {{2.9, 2}, {-2.9, -2}, {3e9, INT32_MAX}, {-3e9, INT32_MIN}, {kNaN, 0}};
  for (const auto& c : cases) EXPECT_EQ(TruncToInt32(c.x), c.expected) << "x = " << c.x;
}

// Scales by 255: 0.5 gives 127.5, rounded up to 128; 0.998 gives 254.49, so 254.
TEST(UnitToByte, RoundsAndClampsToByteRange) {
  const struct {
    double c;
    int expected;
  } cases[] = {{1.2, 255}, {-0.1, 0}, {0.5, 128}, {0.0, 0}, {1.0, 255}, {0.998, 254}, {kNaN, 0}};
  for (const auto& c : cases) EXPECT_EQ(UnitToByte(c.c), c.expected) << "c = " << c.c;
}

// The 16-bit form scales by 32768 rather than 65535, so 0.5 gives 16384.
TEST(Opacity, EightAndSixteenBitForms) {
  const struct {
    double o;
    int o8, o16;
  } cases[] = {{0.5, 128, 16384}, {1.0, 255, 32768}, {0.0, 0, 0}, {2.0, 255, 32768}, {-1.0, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(Opacity8(c.o), c.o8) << "o = " << c.o;
    EXPECT_EQ(Opacity16(c.o), c.o16) << "o = " << c.o;
  }
}

// 40000 exceeds 32767, so its low 16 bits read as 40000 - 65536 = -25536.
TEST(Low16, KeepsLowBitsSignExtended) {
  EXPECT_EQ(Low16(70000), 4464);
  EXPECT_EQ(Low16(40000), -25536);
  EXPECT_EQ(Low16(-1), -1);
  EXPECT_EQ(Low16(300), 300);
}

} // namespace
