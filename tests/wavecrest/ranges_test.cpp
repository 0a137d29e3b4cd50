// Range geometry and measurement through the effect's parameters, the
// falloff step and the output mapping.
#include "ranges/ranges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "param_ids.h"
#include "ranges/range_measure.h"
#include "wavecrest_params.h"

namespace {

using wavecrest::kBandCount;

// Two corner points in layer pixels, A then B, in the order the Corner A and Corner B point
// parameters take them.
struct Corners {
  double xA, yA, xB, yB;
};

// Writes both corners, the type popup and the Active checkbox of one range. The range number is
// zero-based, so the tests' range 1 is the second range, and its result is read back from g[1] or
// value[1].
void SetRange(svtest::WavecrestParams& params, int range, const Corners& c, int type, bool active = true) {
  params.SetPoint(wavecrest::RangeParam(range, wavecrest::kRange1CornerA), c.xA, c.yA);
  params.SetPoint(wavecrest::RangeParam(range, wavecrest::kRange1CornerB), c.xB, c.yB);
  params.SetPopup(wavecrest::RangeParam(range, wavecrest::kRange1Type), type);
  params.SetCheckbox(wavecrest::RangeParam(range, wavecrest::kRange1Active), active);
}

// Levels count up from the spectrum's bottom as level = (972 - y) / 864, and a band is (x - 192) /
// 36 truncated. Range 2's x 672..960 therefore gives bands 13 and 21, since 480 / 36 = 13.3 and
// 768 / 36 = 21.3.
TEST(RangeGeometry, DefaultRangesOnA1920x1080Layer) {
  svtest::WavecrestParams params(1920, 1080);
  wavecrest::RangeGeometry g[3];
  wavecrest::GetRangeGeometry(params.List(), 1920, 1080, g);
  // The spectrum spans x 192..1344 (36 pixels a band) and y 108..972.
  EXPECT_EQ(g[0].bandLo, 0);
  EXPECT_EQ(g[0].bandHi, 10);
  EXPECT_EQ(g[0].levelLo, 0.3125);
  EXPECT_EQ(g[0].levelHi, 0.75);
  EXPECT_EQ(g[1].bandLo, (672 - 192) / 36);
  EXPECT_EQ(g[1].bandHi, (960 - 192) / 36);
  EXPECT_EQ(g[1].levelLo, (972 - 972) / 864.0);
  EXPECT_EQ(g[1].levelHi, (972 - 648) * (1.0 / 864));
  // Range 3's right corner at 70 % is clamped to xMax - 1.
  EXPECT_EQ(g[2].bandLo, (1056 - 192) / 36);
  // 1343 - 192 = 1151 and 1151 / 36 = 31.97, so the clamped edge still falls in the last band, 31.
  EXPECT_EQ(g[2].bandHi, 31);
}

// Each case moves only the range at index 1. It checks that corners are clamped to the spectrum
// and put in order whichever corner is left or top, and that a trigger takes both levels from
// corner A.
TEST(RangeGeometry, ClampingCornerOrderAndTrigger) {
  // One pixel of height is 1/864 of a level, the spectrum's 972 - 108 pixels.
  const double k = 1.0 / 864;
  const struct {
    const char* name;
    Corners corners;
    int type;
    int bandLo, bandHi;
    double levelLo, levelHi;
  } kCases[] = {
      {"outside on every side", {-500, -500, 5000, 5000}, wavecrest::kTypeAverage, 0, 31, 0.0, 1.0},
      {"left of xMin is band 0", {100, 300, 300, 600}, wavecrest::kTypeAverage, 0, 3, (972 - 600) * k, (972 - 300) * k},
      {"corners swapped", {300, 600, 100, 300}, wavecrest::kTypeAverage, 0, 3, (972 - 600) * k, (972 - 300) * k},
      {"corners crossed", {300, 300, 100, 600}, wavecrest::kTypePeak, 0, 3, (972 - 600) * k, (972 - 300) * k},
      {"trigger: threshold from corner A",
       {300, 600, 100, 300},
       wavecrest::kTypeTrigger,
       0,
       3,
       (972 - 600) * k,
       (972 - 600) * k},
      {"trigger above the area", {300, 20, 700, 900}, wavecrest::kTypeTrigger, 3, 14, 1.0, 1.0},
      {"trigger below the area", {300, 1000, 700, 20}, wavecrest::kTypeTrigger, 3, 14, 0.0, 0.0},
      {"fractional corners",
       {227.999, 500.5, 228.0, 500.25},
       wavecrest::kTypeAverage,
       0,
       1,
       (972 - 500.5) * k,
       (972 - 500.25) * k},
  };
  // Fresh parameters for each case, so no earlier corner or type carries over into the next
  // geometry.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    svtest::WavecrestParams params;
    SetRange(params, 1, c.corners, c.type);
    wavecrest::RangeGeometry g[3];
    wavecrest::GetRangeGeometry(params.List(), 1920, 1080, g);
    // Bands truncate: x 300 gives (300 - 192) / 36 = 3 and x 700 gives 508 / 36 = 14.1, so 14. x
    // 227.999 stays in band 0, while 228 = 192 + 36 begins band 1.
    EXPECT_EQ(g[1].bandLo, c.bandLo);
    EXPECT_EQ(g[1].bandHi, c.bandHi);
    // Levels keep fractional heights such as 500.5 and are clamped to 0..1. A trigger corner above
    // y 108 reads 1 and one below y 972 reads 0.
    EXPECT_EQ(g[1].levelLo, c.levelLo);
    EXPECT_EQ(g[1].levelHi, c.levelHi);
  }
}

// Widths 0 and 1 leave no band for any range. Geometry reports -1 at both ends, and measurement
// gives 0 for every range, even as peak ranges over levels all at 1.
TEST(RangeGeometry, APictureTooNarrowForTheSpectrumHasNoBands) {
  for (A_long W : {0, 1}) {
    SCOPED_TRACE(W);
    svtest::WavecrestParams params(W, 1080);
    wavecrest::RangeGeometry g[3];
    wavecrest::GetRangeGeometry(params.List(), W, 1080, g);
    for (const auto& range : g) {
      EXPECT_EQ(range.bandLo, -1);
      EXPECT_EQ(range.bandHi, -1);
    }
    double levels[kBandCount];
    for (double& l : levels) l = 1.0;
    for (int r = 0; r < 3; ++r) SetRange(params, r, {0, 0, 1, 1080}, wavecrest::kTypePeak);
    const wavecrest::RangeValues v = wavecrest::MeasureRanges(params.List(), levels, W, 1080);
    for (double value : v.value) EXPECT_EQ(value, 0.0);
  }
  // Flat pictures: k is 1.0 when yMax equals yMin.
  const wavecrest::SpectrumArea flat = wavecrest::SpectrumAreaOf(1920, 1);
  EXPECT_EQ(flat.yMin, flat.yMax);
  // Corner heights 5 and 0 on a one-pixel-high picture both come out at level 0.
  const wavecrest::RangeGeometry g = wavecrest::RangeGeometryOf(flat, {300, 5, 700, 0, wavecrest::kTypeAverage, true});
  EXPECT_EQ(g.levelLo, 0.0);
  EXPECT_EQ(g.levelHi, 0.0);
}

// A band's position is (level - levelLo) / (levelHi - levelLo) limited to 0..1, so 0.375 gives
// 0.25, 0.9 counts as 1 and 0.1 as 0. Average takes the mean of the positions and peak the
// largest, so 0.625 gives 0.75.
TEST(MeasureRanges, ValuesByType) {
  // Range 2 over bands 3..7 (x 300..479) and levels 0.25..0.75 (y 756..324).
  const Corners kBands3To7 = {300, 324, 479, 756};
  const double kAbove = 0.9, kBelow = 0.1, kMiddle = 0.5;
  const struct {
    const char* name;
    int type;
    bool active;
    double bands3to7[5];
    double value;
  } kCases[] = {
      {"average: two above, three below", wavecrest::kTypeAverage, true, {kAbove, kBelow, kAbove, kBelow, kBelow}, 0.4},
      {"average: positions within the span",
       wavecrest::kTypeAverage,
       true,
       {0.5, 0.375, 0.75, 0.25, 0.5},
       (0.5 + 0.25 + 1.0 + 0.0 + 0.5) / 5},
      {"average: levels outside 0..1 limited", wavecrest::kTypeAverage, true, {7.0, -3.0, 7.0, 7.0, 7.0}, 0.8},
      {"peak: highest position", wavecrest::kTypePeak, true, {kBelow, 0.625, kMiddle, 0.3, kBelow}, 0.75},
      {"peak: all below", wavecrest::kTypePeak, true, {kBelow, kBelow, kBelow, kBelow, kBelow}, 0.0},
      {"inactive range reads 0", wavecrest::kTypeAverage, false, {kAbove, kAbove, kAbove, kAbove, kAbove}, 0.0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    svtest::WavecrestParams params;
    SetRange(params, 1, kBands3To7, c.type, c.active);
    double levels[kBandCount];
    for (double& l : levels) l = 1.0; // bands outside the range must not count
    for (int j = 0; j < 5; ++j) levels[3 + j] = c.bands3to7[j];
    EXPECT_EQ(wavecrest::MeasureRanges(params.List(), levels, 1920, 1080).value[1], c.value);
  }
}

// A trigger reads 1 when any band of its range reaches the threshold, equality included, and 0
// otherwise. Average and peak ranges whose corners share one height give the same 0 or 1.
TEST(MeasureRanges, Trigger) {
  // Threshold at level 0.5 (y 540) over bands 3..7; Corner B's height ignored.
  const Corners kThreshold = {300, 540, 479, 900};
  const struct {
    const char* name;
    int type;
    Corners corners;
    double band5;
    double value;
  } kCases[] = {
      {"one band at the threshold", wavecrest::kTypeTrigger, kThreshold, 0.5, 1.0},
      {"one band above", wavecrest::kTypeTrigger, kThreshold, 0.8, 1.0},
      {"none reaches it", wavecrest::kTypeTrigger, kThreshold, 0.49, 0.0},
      {"flat average behaves like a trigger", wavecrest::kTypeAverage, {300, 540, 479, 540}, 0.6, 1.0},
      {"flat peak below", wavecrest::kTypePeak, {300, 540, 479, 540}, 0.4, 0.0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    svtest::WavecrestParams params;
    SetRange(params, 2, c.corners, c.type);
    double levels[kBandCount] = {};
    levels[5] = c.band5;
    levels[2] = levels[8] = 1.0; // next to the range: must not count
    EXPECT_EQ(wavecrest::MeasureRanges(params.List(), levels, 1920, 1080).value[2], c.value);
  }
}

// FalloffStep(mode, prev, v, d, decay) keeps prev when the new value v is lower: linear lowers it
// by d, exponential multiplies it by decay, and a higher v replaces it at once. Instant returns v
// and None adds v, with negative values counted as 0.
TEST(Falloff, Steps) {
  const double inf = std::numeric_limits<double>::infinity();
  // Falloff Time 0: d infinite, decay 0.05^inf = 0, as Instant.
  const struct {
    const char* name;
    int mode;
    double prev, v, d, decay;
    double result;
  } kCases[] = {
      {"instant follows", wavecrest::kFalloffInstant, 0.9, 0.2, 0.1, 0.5, 0.2},
      {"instant, negative to 0", wavecrest::kFalloffInstant, 0.9, -0.2, 0.1, 0.5, 0.0},
      {"linear holds above", wavecrest::kFalloffLinear, 0.9, 0.2, 0.25, 0.5, 0.9 - 0.25},
      {"linear rises at once", wavecrest::kFalloffLinear, 0.1, 0.7, 0.25, 0.5, 0.7},
      {"linear ends at 0", wavecrest::kFalloffLinear, 0.1, -1.0, 0.25, 0.5, 0.0},
      {"linear, falloff time 0", wavecrest::kFalloffLinear, 0.9, 0.2, inf, 0.0, 0.2},
      {"exponential holds above", wavecrest::kFalloffExponential, 0.8, 0.1, 0.1, 0.5, 0.4},
      {"exponential rises at once", wavecrest::kFalloffExponential, 0.8, 0.9, 0.1, 0.5, 0.9},
      {"exponential, falloff time 0", wavecrest::kFalloffExponential, 0.9, 0.2, inf, std::pow(0.05, inf), 0.2},
      {"none accumulates", wavecrest::kFalloffNone, 1.5, 0.5, 0.1, 0.5, 2.0},
      {"none, negative measured as 0", wavecrest::kFalloffNone, 1.5, -0.5, 0.1, 0.5, 1.5},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wavecrest::FalloffStep(c.mode, c.prev, c.v, c.d, c.decay), c.result);
  }
}

// The first step rises to 1. Ten steps with d = 0.1 then multiply by 0.05^0.1 each, leaving
// 0.05^(0.1 * 10) = 0.05 after one falloff time.
TEST(Falloff, ExponentialOverOneFalloffTimeDecaysTo5Percent) {
  const int steps = 10; // 10 keyframes per second, Falloff Time 1 s
  const double d = 0.1 / 1.0, decay = std::pow(0.05, d);
  double v = wavecrest::FalloffStep(wavecrest::kFalloffExponential, 0.0, 1.0, d, decay);
  for (int i = 0; i < steps; ++i) v = wavecrest::FalloffStep(wavecrest::kFalloffExponential, v, 0.0, d, decay);
  EXPECT_NEAR(v, 0.05, 1e-12);
}

// None keeps adding, so three steps of 0.5 reach 1.5, and MapOutput does not clamp that to the
// 0..1 preset.
TEST(Falloff, NoneGrowsPastThePresetMaximum) {
  const wavecrest::OutputInterval interval = wavecrest::OutputIntervalForPreset(wavecrest::kPreset0To1, 0, 0);
  double v = 0.0;
  for (int i = 0; i < 3; ++i) v = wavecrest::FalloffStep(wavecrest::kFalloffNone, v, 0.5, 0.1, 0.5);
  EXPECT_EQ(v, 1.5);
  EXPECT_EQ(wavecrest::MapOutput(interval, v), 1.5);
}

// MapOutput gives min + v * (max - min), so -180 + 0.75 * 360 = 90. Custom Min and Max matter only
// for the custom preset, where Min 50 above Max 10 makes the output fall as v rises.
TEST(OutputMapping, Presets) {
  const struct {
    int preset;
    double customMin, customMax;
    double v, output;
  } kCases[] = {
      {wavecrest::kPreset0To100, 50, 10, 0.25, 25.0},
      {wavecrest::kPreset0To1, 50, 10, 0.25, 0.25},
      {wavecrest::kPresetMinus1To1, 50, 10, 0.0, -1.0},
      {wavecrest::kPresetMinus1To1, 50, 10, 1.0, 1.0},
      {wavecrest::kPreset0To360, 50, 10, 0.5, 180.0},
      {wavecrest::kPresetMinus180To180, 50, 10, 0.75, 90.0},
      {wavecrest::kPresetCustom, 50, 10, 1.0, 10.0}, // Min above Max inverts
      {wavecrest::kPresetCustom, 50, 10, 0.0, 50.0},
      {wavecrest::kPresetCustom, -2.5, 7.5, 0.5, 2.5},
      {0, 50, 10, 0.5, 50.0}, // unknown presets give 0..100
      {7, 50, 10, 1.0, 100.0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("preset " + std::to_string(c.preset) + ", v " + std::to_string(c.v));
    const wavecrest::OutputInterval interval = wavecrest::OutputIntervalForPreset(c.preset, c.customMin, c.customMax);
    EXPECT_EQ(wavecrest::MapOutput(interval, c.v), c.output);
  }
}

} // namespace
