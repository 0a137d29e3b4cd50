// When copy k starts: k delays after the source, in the source offset's
// scale, truncated toward zero without losing a frame to rounding noise, and
// refused when it does not fit a 32-bit time value.
#include <gtest/gtest.h>

#include <cstdint>

#include "rig/copy_offset.h"

namespace {

using ripplefold::CopyOffset;

TEST(CopyOffset, TruncatesTheDecimalResultAndRefusesWhatDoesNotFit) {
  struct Case {
    const char* name;
    A_Time source;
    double delay;
    int k;
    bool fits;
    A_long value; // in the source's scale
  } cases[] = {
      {"3 x 0.3 s at 30: frame 27, not 26", {0, 30}, 0.3, 3, true, 27},
      {"3 x 0.7 s at 30: frame 63", {0, 30}, 0.7, 3, true, 63},
      {"backwards: -27, not -26", {0, 30}, -0.3, 3, true, -27},
      {"after a source starting at 0.5 s", {15, 30}, 0.3, 3, true, 42},
      {"part of a frame is cut off", {0, 30}, 0.0166, 10, true, 4},
      {"toward zero when negative", {0, 30}, -0.0166, 10, true, -4},
      {"copy 715 of 100 s at 29.97 fits", {0, 30000}, 100, 715, true, 2145000000},
      {"copy 716 of 100 s at 29.97 does not", {0, 30000}, 100, 716, false, 0},
      {"copy 21 of 100 s at a million a second fits", {0, 1000000}, 100, 21, true, 2100000000},
      {"copy 22 does not", {0, 1000000}, 100, 22, false, 0},
      {"the largest time", {INT32_MAX, 1}, 0, 1, true, INT32_MAX},
      {"one past it", {INT32_MAX, 1}, 1, 1, false, 0},
      {"the smallest time", {INT32_MIN, 1}, 0, 1, true, INT32_MIN},
      {"one before it", {INT32_MIN, 1}, -1, 1, false, 0},
      {"no scale", {0, 0}, 1, 1, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    A_Time got{-7, 7};
    EXPECT_EQ(CopyOffset(c.source, c.delay, c.k, &got), c.fits);
    if (c.fits) {
      EXPECT_EQ(got.value, c.value);
      EXPECT_EQ(got.scale, c.source.scale);
    } else {
      EXPECT_EQ(got.value, -7); // left alone
    }
  }
}

} // namespace
