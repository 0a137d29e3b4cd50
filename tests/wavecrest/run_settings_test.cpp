// The arithmetic of a keyframe run apart from the host: time base, falloff
// factors, request mask, span of keyframe times, progress counters and the
// shaping of measured values into Output numbers.
#include "keyframes/run_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "param_ids.h"
#include "wavecrest_params.h"

namespace {

using wavecrest::RangeParam;

// Handed to ComputeFalloffFactors so that its results are the very `std::pow` values the
// expectations compare with EXPECT_EQ; exact double equality holds only because both sides take
// the same path.
A_FpLong Pow(A_FpLong x, A_FpLong y) { return std::pow(x, y); }

// With Use Comp FPS on, the tick rate and step come from the composition's scale and step, and
// Keyframes Per Second (7 here) is ignored. With it off, they come from Keyframes Per Second, and
// the composition rate is ignored. For 29.97 fps, an exact 2997.003 ticks a second and 100 a frame
// come out as 2997 and 99, both cut down to integers.
TEST(RunSettings, TimeBaseFromTheCompositionOrTheKeyframeRate) {
  const struct {
    const char* name;
    bool useCompFps;
    A_u_long timeScale;
    A_long timeStep;
    double keyframesPerSecond;
    A_long C, step;
  } kCases[] = {
      {"25 fps", true, 25, 1, 7, 2500, 100},
      {"30 fps", true, 30, 1, 7, 3000, 100},
      {"29.97 fps", true, 30000, 1001, 7, 2997, 99},
      {"23.976 fps", true, 24000, 1001, 7, 2397, 99},
      {"10 a second", false, 30000, 1001, 10, 1000, 100},
      {"7.5 a second", false, 30, 1, 7.5, 750, 100},
      {"200 a second", false, 30, 1, 200, 20000, 100},
      {"1 a second", false, 30, 1, 1, 100, 100},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    svtest::WavecrestParams params;
    params.SetCheckbox(wavecrest::kUseCompFps, c.useCompFps);
    params.SetFixed(wavecrest::kKeyframesPerSecond, c.keyframesPerSecond);
    // The 1920 x 1080 size plays no part in the time base.
    const auto s = wavecrest::ReadRunSettings(params.List(), c.timeScale, c.timeStep, 1920, 1080);
    EXPECT_EQ(s.ticksPerSecond, c.C);
    EXPECT_EQ(s.step, c.step);
  }
}

// The ratio d is one over keyframes per second times Falloff Time. At 10 a second and 0.5 s, that
// is 1 / 5 = 0.2, and the factor per keyframe is 0.05 to the power d.
TEST(RunSettings, FalloffFactorsPerRange) {
  svtest::WavecrestParams params;
  params.SetCheckbox(wavecrest::kUseCompFps, false);
  params.SetFixed(wavecrest::kKeyframesPerSecond, 10);
  const double kTimes[3] = {0.5, 1.0, 0.0};
  for (int r = 0; r < 3; ++r) params.SetFixed(RangeParam(r, wavecrest::kRange1FalloffTime), kTimes[r]);
  auto s = wavecrest::ReadRunSettings(params.List(), 30, 1, 1920, 1080);
  wavecrest::ComputeFalloffFactors(s, Pow);
  EXPECT_EQ(s.ranges[0].d, 0.2);
  EXPECT_EQ(s.ranges[0].decay, std::pow(0.05, 0.2));
  EXPECT_EQ(s.ranges[1].d, 0.1);
  EXPECT_EQ(s.ranges[1].decay, std::pow(0.05, 0.1));
  // Falloff Time 0: an infinite ratio, a factor of 0 (falls at once).
  EXPECT_EQ(s.ranges[2].d, std::numeric_limits<double>::infinity());
  // 0.05 to an infinite power is exactly 0.
  EXPECT_EQ(s.ranges[2].decay, 0.0);
}

// With the default band limits of WavecrestParams, range 1 asks for bands 0..10 and range 2 for
// 13..21. Range 3 adds 8 bands ending at 31, so its bands never overlap range 1's.
TEST(RunSettings, RequestMaskHoldsTheBandsOfActiveRangesOnly) {
  const struct {
    const char* name;
    bool active[3];
    A_long width;
    int firstBand, lastBand; // the bands requested, -1 for none
    int requested;           // how many
  } kCases[] = {
      {"range 1 only", {true, false, false}, 1920, 0, 10, 11},
      {"range 2 only", {false, true, false}, 1920, 13, 21, 9},
      {"ranges 1 and 3", {true, false, true}, 1920, 0, 31, 11 + 8},
      {"none", {false, false, false}, 1920, -1, -1, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    svtest::WavecrestParams params(1920, 1080);
    for (int r = 0; r < 3; ++r) params.SetCheckbox(RangeParam(r, wavecrest::kRange1Active), c.active[r]);
    const auto s = wavecrest::ReadRunSettings(params.List(), 30, 1, c.width, 1080);
    int requested = 0, first = -1, last = -1;
    for (int j = 0; j < wavecrest::kBandCount; ++j) {
      // Each entry is either off at 0.0 or requested at exactly 1.0, never a weight in between.
      if (s.requestMask[j] == 0.0) continue;
      EXPECT_EQ(s.requestMask[j], 1.0);
      ++requested;
      if (first < 0) first = j;
      last = j;
    }
    EXPECT_EQ(requested, c.requested);
    EXPECT_EQ(first, c.firstBand);
    EXPECT_EQ(last, c.lastBand);
    EXPECT_EQ(s.AnyActive(), c.requested > 0);
  }
}

TEST(RunSettings, PictureTooNarrowForTheSpectrumRequestsNoBandOutside) {
  // A 5-pixel layer: xMin == xMax, the band width is 0 and the band indices
  // come out of range; the mask must stay within its 32 entries.
  svtest::WavecrestParams params(5, 5);
  params.SetCheckbox(RangeParam(1, wavecrest::kRange1Active), true);
  // Only the 0-or-1 rule is checked here. With bands this degenerate, no particular set of
  // requested bands can be relied on.
  const auto s = wavecrest::ReadRunSettings(params.List(), 30, 1, 5, 5);
  for (double m : s.requestMask) EXPECT_TRUE(m == 0.0 || m == 1.0);
}

TEST(RunSettings, SpanOfKeyframeTimes) {
  const struct {
    A_Time start, end;
    A_long C;
    A_long tickStart, tickEnd;
  } kCases[] = {
      {{0, 30}, {75, 30}, 1000, 0, 2500},
      {{-30, 30}, {30, 30}, 1000, -1000, 1000},
      {{0, 30000}, {30030, 30000}, 2997, 0, 2999}, // 2999.997 truncated
      {{-1, 3}, {1, 3}, 1000, -333, 333},          // toward zero on both sides
      {{5, 0}, {10, 30}, 1000, 0, 0},              // no scale: nothing to walk
  };
  for (const auto& c : kCases) {
    // A tick is value * C / scale, truncated toward zero. For example, 30030 / 30000 s at 2997
    // ticks a second is 2999.997, which gives 2999.
    const auto span = wavecrest::TicksOf(c.start, c.end, c.C);
    EXPECT_EQ(span.start, c.tickStart) << c.start.value << "/" << c.start.scale;
    EXPECT_EQ(span.end, c.tickEnd) << c.end.value << "/" << c.end.scale;
  }
}

// With 100000 ticks a second, 21601 s is 2160100000 ticks, which is past 2147483647, while 18001 s
// is 1800100000 and fits. An end of 2147483000 ticks plus a step of 100 still fits, but 2147483600
// plus 100 does not. A start at -21600 s is -2160000000 ticks, below the lowest 32-bit value.
TEST(RunSettings, RunsWhoseTicksOverflowThirtyTwoBitsAreRefused) {
  // C ticks a second and a step of `step` ticks; the last tick walked is
  // below the end, the next one end + step at most.
  const struct {
    const char* name;
    A_Time start, end;
    A_long C, step;
    bool fits;
  } kCases[] = {
      {"a minute at 30 a second", {0, 30}, {1800, 30}, 3000, 100, true},
      {"a day at 30 a second", {0, 1}, {86400, 1}, 3000, 100, true},
      {"1000 a second, 6 hours in", {21600, 1}, {21601, 1}, 100000, 100, false},
      {"1000 a second, 5 hours in", {18000, 1}, {18001, 1}, 100000, 100, true},
      {"the end more than a step below the limit", {0, 1}, {2147483000, 100000}, 100000, 100, true},
      {"the end less than a step below the limit", {0, 1}, {2147483600, 100000}, 100000, 100, false},
      {"far before the layer", {-21600, 1}, {0, 1}, 100000, 100, false},
      {"no scale: nothing to walk", {5, 0}, {10, 30}, 100000, 100, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    wavecrest::RunSettings s;
    s.ticksPerSecond = c.C;
    s.step = c.step;
    // A zero scale gives the empty span from TicksOf, which fits trivially.
    EXPECT_EQ(wavecrest::TicksFit(c.start, c.end, s), c.fits);
  }
}

// The current count is (t - start) / step + 1 and the total is (end - start) / step, truncated.
// Neither is clamped, so tick 2500 of a 0..2550 span reads 26 of 25, and tick 2970 of 0..2999 with
// step 99 reads 31 of 30.
TEST(RunSettings, ProgressCounters) {
  const struct {
    A_long t, start, end, step;
    A_u_long current, total;
  } kCases[] = {
      {0, 0, 2500, 100, 1, 25},         {2400, 0, 2500, 100, 25, 25},    {2500, 0, 2550, 100, 26, 25},
      {-1000, -1000, 1000, 100, 1, 20}, {900, -1000, 1000, 100, 20, 20}, {2970, 0, 2999, 99, 31, 30},
  };
  for (const auto& c : kCases) {
    const auto p = wavecrest::ProgressAt(c.t, {c.start, c.end}, c.step);
    EXPECT_EQ(p.current, c.current) << c.t;
    EXPECT_EQ(p.total, c.total) << c.t;
  }
}

// Range 1 maps 0..1 onto 0..360, and range 2 onto -180..180. Range 3 maps onto Min..Max even when
// Min is above Max: 50 + 0.5 * (10 - 50) = 30.
TEST(RunSettings, ShapingMapsEachRangeOntoItsPresetAndCarriesTheFalloff) {
  svtest::WavecrestParams params;
  const int kPreset[3] = {wavecrest::kPreset0To360, wavecrest::kPresetMinus180To180, wavecrest::kPresetCustom};
  for (int r = 0; r < 3; ++r) params.SetPopup(RangeParam(r, wavecrest::kRange1OutputPreset), kPreset[r]);
  params.SetFixed(RangeParam(2, wavecrest::kRange1Min), 50);
  params.SetFixed(RangeParam(2, wavecrest::kRange1Max), 10);
  params.SetPopup(RangeParam(0, wavecrest::kRange1Falloff), wavecrest::kFalloffInstant);
  params.SetPopup(RangeParam(1, wavecrest::kRange1Falloff), wavecrest::kFalloffExponential);
  params.SetPopup(RangeParam(2, wavecrest::kRange1Falloff), wavecrest::kFalloffNone);
  params.SetFixed(RangeParam(1, wavecrest::kRange1FalloffTime), 0.5);
  params.SetCheckbox(wavecrest::kUseCompFps, false);
  params.SetFixed(wavecrest::kKeyframesPerSecond, 10);
  auto s = wavecrest::ReadRunSettings(params.List(), 30, 1, 1920, 1080);
  wavecrest::ComputeFalloffFactors(s, Pow);

  // ShapeStep keeps each range's carried level in `prev` between calls, so the second call sees
  // what the first left.
  double prev[3] = {0, 0, 0};
  auto first = wavecrest::ShapeStep(s, {{0.5, 1.0, 0.5}}, prev);
  EXPECT_EQ(first.value[0], 180.0); // preset 4: 0.5 of 0..360
  EXPECT_EQ(first.value[1], 180.0); // preset 5: 1.0 of -180..180
  EXPECT_EQ(first.value[2], 30.0);  // Min 50, Max 10: inverted
  // Range 2 drops to 0 but shows 1.0 decayed by 0.05^0.2. Range 3, with falloff None, adds 0.5 to
  // the 0.5 it carried, making 1.0 and so Max 10.
  auto second = wavecrest::ShapeStep(s, {{0.25, 0.0, 0.5}}, prev);
  const double e = std::pow(0.05, 0.2);
  EXPECT_EQ(second.value[0], 90.0);
  EXPECT_EQ(second.value[1], 360.0 * e - 180.0); // decays by e per keyframe
  EXPECT_EQ(second.value[2], 10.0);              // None: 0.5 + 0.5 integrated
  EXPECT_EQ(prev[1], e);
  EXPECT_EQ(prev[2], 1.0);
}

} // namespace
