#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "picture/raster_marks.h"
#include "picture/spectrum_picture.h"
#include "test_frame.h"

namespace {

using svtest::Argb;
using svtest::TestFrame;
using namespace wavecrest;

// No step of the picture writes these bytes, so every write shows.
constexpr Argb kBackground = {200, 1, 2, 3};
constexpr Argb kBlueMark = {255, 1, 2, 255};
constexpr PF_Fixed kHuePerBand = 491520; // 7.5 degrees as PF_Fixed

// Bar colour stand-in for the host: red carries the band (hue / 7.5
// degrees), green 200, blue 0, alpha 0 (the picture must make it 255).
PF_Pixel BarColor(PF_Fixed hue, PF_Fixed, PF_Fixed) {
  return PF_Pixel{0, static_cast<A_u_char>(hue / kHuePerBand), 200, 0};
}
Argb BarPixel(int band) { return {255, static_cast<uint8_t>(band), 200, 0}; }

struct Picture {
  TestFrame frame;
  PictureInput input = {};
  SpectrumSequenceData meter = {-1, {0.0, 0.0, 0.0}, kApplyNormal, 0};
  struct Hls {
    PF_Fixed hue, lightness, saturation;
  };
  std::vector<Hls> colorCalls;

  Picture(int width, int height) : frame(width, height, kBackground) {
    for (int r = 0; r < kRangeCount; ++r) {
      input.falloff[r] = kFalloffInstant;
      input.falloffTime[r] = 0.5;
    }
    input.timeStep = 1;
    input.timeScale = 30;
  }

  void Draw() {
    PictureCallbacks callbacks;
    callbacks.barColor = [this](PF_Fixed h, PF_Fixed l, PF_Fixed s) {
      colorCalls.push_back({h, l, s});
      return BarColor(h, l, s);
    };
    callbacks.pow = [](double x, double y) { return std::pow(x, y); };
    DrawSpectrumPicture(frame.Frame(), input, meter, callbacks);
  }

  void DrawAt(A_long time) {
    input.currentTime = time;
    Draw();
  }
};

// Compares every pixel of the frame with `expected`, naming the first few
// that differ.
void ExpectPixels(const TestFrame& frame, int width, int height, const std::function<Argb(int x, int y)>& expected) {
  int mismatches = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Argb want = expected(x, y);
      if (frame.Pixel(x, y) == want) continue;
      if (++mismatches <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << testing::PrintToString(frame.Pixel(x, y))
                      << ", expected " << testing::PrintToString(want);
    }
  EXPECT_EQ(mismatches, 0);
}

TEST(PictureGeometry, FromTheFrameSize) {
  struct Case {
    int W, H;
    int xMin, xMax, yMin, yMax;
    double bw;
    int gridLeft, gridRight;
    double meterX[3];
    int meterWidth;
  };
  const Case cases[] = {
      {1000, 500, 100, 700, 50, 450, 18.75, 50, 950, {800, 850, 900}, 18},
      {500, 250, 50, 350, 25, 225, 9.375, 25, 475, {400, 425, 450}, 9},
      {1920, 1080, 192, 1344, 108, 972, 36.0, 96, 1824, {1536, 1632, 1728}, 36},
      {9, 9, 0, 6, 0, 8, 0.1875, 0, 8, {7.2, 7.65, 8.1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.W << " x " << c.H);
    const PictureGeometry g = ComputePictureGeometry(c.W, c.H);
    EXPECT_EQ(g.xMin, c.xMin);
    EXPECT_EQ(g.xMax, c.xMax);
    EXPECT_EQ(g.yMin, c.yMin);
    EXPECT_EQ(g.yMax, c.yMax);
    EXPECT_EQ(g.bw, c.bw);
    EXPECT_EQ(g.plotHeight, c.yMax - c.yMin);
    EXPECT_EQ(g.gridLeft, c.gridLeft);
    EXPECT_EQ(g.gridRight, c.gridRight);
    for (int r = 0; r < 3; ++r) EXPECT_DOUBLE_EQ(g.meterX[r], c.meterX[r]);
    EXPECT_EQ(g.meterWidth, c.meterWidth);
  }
}

// Rows yMin, then 2, 3, 4.5, 6.75, ... further down (each sum truncated),
// then the bottom row.
const std::set<int> kGridRows = {50, 52, 55, 59, 65, 75, 90, 112, 146, 197, 273, 388, 450};

bool IsGridPixel(int x, int y) {
  return (kGridRows.count(y) && x >= 50 && x <= 950) || ((x == 100 || x == 700) && y >= 50 && y <= 450);
}

// Silence and no active range: the captions at (100, 42) and (700, 42) and
// the grid, nothing else.
TEST(SpectrumPicture, SilenceShowsCaptionsAndGridOnly) {
  Picture picture(1000, 500);
  picture.Draw();

  TestFrame captions(1000, 500, kBackground);
  DrawCaption(captions.Frame(), Caption::kSpectrum, 100, 42);
  DrawCaption(captions.Frame(), Caption::kOutputs, 700, 42);
  ExpectPixels(picture.frame, 1000, 500,
               [&](int x, int y) { return IsGridPixel(x, y) ? kBlueMark : captions.Pixel(x, y); });
  EXPECT_EQ(picture.frame.DamagedGuardBytes(), 0);
}

TEST(SpectrumPicture, BarColoursAskedPerBand) {
  Picture picture(1000, 500);
  picture.Draw();
  ASSERT_EQ(picture.colorCalls.size(), 32u);
  for (int band = 0; band < 32; ++band) {
    EXPECT_EQ(picture.colorCalls[band].hue, band * kHuePerBand);
    EXPECT_EQ(picture.colorCalls[band].lightness, 0x8000);
    EXPECT_EQ(picture.colorCalls[band].saturation, 0x10000);
  }
}

// Bands 0 and 31 full: band 0 covers columns 100..117, band 31 681..699; the
// grid, drawn after the bars, adds its blue on top of them.
TEST(SpectrumPicture, FullBarsCoverTheirBandsUpToBelowYMin) {
  Picture picture(1000, 500);
  picture.input.levels[0] = 1.0;
  picture.input.levels[31] = 1.0;
  picture.Draw();
  ExpectPixels(picture.frame, 1000, 500, [&](int x, int y) -> Argb {
    if (y < 48) return picture.frame.Pixel(x, y); // captions
    const int band = x >= 100 && x <= 117 ? 0 : x >= 681 && x <= 699 ? 31 : -1;
    if (band >= 0 && y >= 51 && y <= 450) {
      Argb bar = BarPixel(band);
      if (IsGridPixel(x, y)) bar[kBlue] = 255;
      return bar;
    }
    return IsGridPixel(x, y) ? kBlueMark : kBackground;
  });
}

// The top row of each band's bar (-1 for none) for a table of levels: the
// level is limited to 0..1, and whatever is not below 1.0 (NaN too) is 1.0.
TEST(SpectrumPicture, BarHeightFollowsTheLimitedLevel) {
  struct Case {
    double level;
    int topRow;
  };
  const Case cases[] = {
      {1.0, 51}, {2.0, 51},  {std::numeric_limits<double>::quiet_NaN(), 51}, {0.5, 251}, {0.0025, 450}, {0.0024, -1},
      {0.0, -1}, {-1.0, -1},
  };
  Picture picture(1000, 500);
  for (int i = 0; i < 8; ++i) picture.input.levels[2 + i] = cases[i].level;
  picture.Draw();
  for (int i = 0; i < 8; ++i) {
    const int band = 2 + i;
    const int x = static_cast<int>(100 + (band + 0.5) * 18.75);
    int top = -1;
    for (int y = 450; y >= 0 && picture.frame.Pixel(x, y)[kGreen] == 200; --y) top = y;
    EXPECT_EQ(top, cases[i].topRow) << "level " << cases[i].level;
    if (top >= 0) {
      EXPECT_EQ(picture.frame.Pixel(x, 450)[kRed], band);
    }
  }
}

// Range rectangles, checked against the same picture without the range plus
// the box and its digit drawn by hand, left of the meters.
struct RangeCase {
  const char* name;
  int W, H;
  int range;
  bool active;
  RangeGeometry geometry;
  bool drawn;
  struct {
    int top, bottom, left, right;
  } box;
};

// A failing case prints as its name, not as a byte dump.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class RangeRects : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeRects, BoxAndDigitWhereTheGeometryPutsThem) {
  const RangeCase& c = GetParam();
  Picture without(c.W, c.H);
  without.Draw();
  Picture with(c.W, c.H);
  with.input.active[c.range] = c.active;
  with.input.ranges[c.range] = c.geometry;
  with.Draw();

  if (c.drawn) {
    DrawRangeBox(without.frame.Frame(), c.box.top, c.box.bottom, c.box.left, c.box.right);
    DrawGlyph(without.frame.Frame(), DigitGlyph(c.range + 1), c.box.left, c.box.bottom + 2);
  }
  const int metersLeft = static_cast<int>(c.W * 0.75);
  ExpectPixels(with.frame, metersLeft, c.H, [&](int x, int y) { return without.frame.Pixel(x, y); });
}

const RangeCase kRangeCases[] = {
    {"Range1Default", 1000, 500, 0, true, {0, 10, 0.3125, 0.75}, true, {150, 325, 100, 305}},
    {"Range3FullHeightToBand31", 1000, 500, 2, true, {29, 31, 0.0, 1.0}, true, {50, 450, 643, 699}},
    {"TriggerIsOneLine", 1000, 500, 1, true, {4, 6, 0.5, 0.5}, true, {250, 250, 175, 230}},
    {"ReducedFrameUsesItsOwnGeometry", 500, 250, 0, true, {0, 10, 0.3125, 0.75}, true, {75, 162, 50, 152}},
    {"Inactive", 1000, 500, 0, false, {0, 10, 0.3125, 0.75}, false, {}},
    {"BandBelowZero", 1000, 500, 0, true, {-1, 10, 0.3125, 0.75}, false, {}},
    {"BandAbove31", 1000, 500, 1, true, {30, 32, 0.3125, 0.75}, false, {}},
};

INSTANTIATE_TEST_SUITE_P(Table, RangeRects, ::testing::ValuesIn(kRangeCases),
                         [](const ::testing::TestParamInfo<RangeCase>& info) { return info.param.name; });

// One character per meter row from yMin to yMax: 'G' green 255, 'g' green
// 100 (both with alpha 255), '?' anything else.
std::string MeterColumn(const TestFrame& frame, int x, int yMin, int yMax) {
  std::string out;
  for (int y = yMin; y <= yMax; ++y) {
    const Argb p = frame.Pixel(x, y);
    out += p[kAlpha] != 255 ? '?' : p[kGreen] == 255 ? 'G' : p[kGreen] == 100 ? 'g' : '?';
  }
  return out;
}

// The column a meter of `rawH` lit rows draws on a plot from yMin to yMax,
// with the peak line `shownH` rows up when it differs.
std::string ExpectedMeter(int yMin, int yMax, int rawH, int shownH) {
  std::string out;
  for (int y = yMin; y <= yMax; ++y) {
    const bool lit = y > yMax - rawH || (shownH != rawH && y == yMax - shownH);
    out += lit ? 'G' : 'g';
  }
  return out;
}

TEST(SpectrumPicture, MetersOfActiveRangesWithTheirDigits) {
  Picture picture(1000, 500);
  for (int r = 0; r < 3; ++r) picture.input.active[r] = true;
  picture.input.measured[0] = 1.0;
  picture.input.measured[1] = 0.5;
  picture.input.measured[2] = 0.0;
  picture.Draw();

  // Row 300 is no grid row: each meter is 18 columns wide.
  const Argb lit = {255, 1, 255, 3};
  const Argb unlit = {255, 1, 100, 3};
  ExpectPixels(picture.frame, 1000, 500, [&](int x, int y) -> Argb {
    if (y != 300 || x < 750) return picture.frame.Pixel(x, y);
    if (x >= 800 && x < 818) return lit;
    if (x >= 850 && x < 868) return lit;
    if (x >= 900 && x < 918) return unlit;
    return kBackground;
  });
  for (int x : {800, 817}) EXPECT_EQ(MeterColumn(picture.frame, x, 50, 450), ExpectedMeter(50, 450, 400, 400));
  EXPECT_EQ(MeterColumn(picture.frame, 850, 50, 450), ExpectedMeter(50, 450, 200, 200));
  EXPECT_EQ(MeterColumn(picture.frame, 900, 50, 450), ExpectedMeter(50, 450, 0, 0));

  // Below the plot only the digits, at (meter x, yMax + 2).
  TestFrame digits(1000, 500, kBackground);
  DrawGlyph(digits.Frame(), Glyph::kOne, 800, 452);
  DrawGlyph(digits.Frame(), Glyph::kTwo, 850, 452);
  DrawGlyph(digits.Frame(), Glyph::kThree, 900, 452);
  ExpectPixels(picture.frame, 1000, 500,
               [&](int x, int y) { return y > 450 && x >= 750 ? digits.Pixel(x, y) : picture.frame.Pixel(x, y); });
}

TEST(SpectrumPicture, InactiveRangeDrawsNoMeter) {
  Picture active(1000, 500);
  active.input.active[1] = true;
  active.Draw();
  Picture inactive(1000, 500);
  inactive.Draw();
  EXPECT_EQ(MeterColumn(active.frame, 850, 50, 450), ExpectedMeter(50, 450, 0, 0));
  ExpectPixels(inactive.frame, 1000, 500, [&](int x, int y) {
    return x >= 840 && x < 880 ? Argb(IsGridPixel(x, y) ? kBlueMark : kBackground) : inactive.frame.Pixel(x, y);
  });
}

// Two frames: measured 1.0, then 0.25. The second shows the falloff of the
// first only when it directly follows it (time step 1 of 30 per second).
struct FalloffCase {
  const char* name;
  int mode;
  double falloffTime;
  A_long first, second;
  double shown; // expected value shown by the second frame
};

class PreviewFalloff : public ::testing::TestWithParam<FalloffCase> {};

TEST_P(PreviewFalloff, ContinuesOnlyOnTheNextFrame) {
  const FalloffCase& c = GetParam();
  Picture picture(1000, 500);
  picture.input.active[0] = true; // range 2 the same but inactive: state only
  for (int r : {0, 1}) {
    picture.input.falloff[r] = c.mode;
    picture.input.falloffTime[r] = c.falloffTime;
    picture.input.measured[r] = 1.0;
  }
  picture.DrawAt(c.first);
  EXPECT_EQ(picture.meter.lastLevel[0], 1.0);

  Picture second(1000, 500);
  second.input = picture.input;
  second.meter = picture.meter;
  second.input.measured[0] = second.input.measured[1] = 0.25;
  second.DrawAt(c.second);

  EXPECT_EQ(second.meter.lastLevel[0], c.shown);
  EXPECT_EQ(second.meter.lastLevel[1], c.shown);
  EXPECT_EQ(second.meter.lastLevel[2], 0.0);
  EXPECT_EQ(second.meter.lastFrameTime, c.second);
  const int shownH = static_cast<int>(400 * c.shown);
  EXPECT_EQ(MeterColumn(second.frame, 805, 50, 450), ExpectedMeter(50, 450, 100, shownH));
  EXPECT_EQ(MeterColumn(second.frame, 855, 50, 450), std::string(401, '?')) << "inactive range drew a meter";
}

const double kD = 1.0 / (30 * 1.0);

const FalloffCase kFalloffCases[] = {
    {"LinearNextFrame", kFalloffLinear, 1.0, 10, 11, 1.0 - kD},
    {"ExponentialNextFrame", kFalloffExponential, 1.0, 10, 11, std::pow(0.05, kD)},
    {"LinearFrameSkipped", kFalloffLinear, 1.0, 10, 12, 0.25},
    {"ExponentialSameFrameTwice", kFalloffExponential, 1.0, 10, 10, 0.25},
    {"InstantNextFrame", kFalloffInstant, 1.0, 10, 11, 0.25},
    {"NoneNextFrameDoesNotIntegrate", kFalloffNone, 1.0, 10, 11, 0.25},
    {"LinearZeroTime", kFalloffLinear, 0.0, 10, 11, 0.25},
    {"ExponentialZeroTime", kFalloffExponential, 0.0, 10, 11, 0.25},
};

INSTANTIATE_TEST_SUITE_P(Table, PreviewFalloff, ::testing::ValuesIn(kFalloffCases),
                         [](const ::testing::TestParamInfo<FalloffCase>& info) { return info.param.name; });

// Rendering backwards (negative time step) makes the falloff grow: the value
// is kept, but a peak line that would lie outside the frame is not drawn.
TEST(SpectrumPicture, BackwardFalloffPastTheFrameDrawsNoPeak) {
  Picture picture(1000, 500);
  picture.input.active[0] = true;
  picture.input.falloff[0] = kFalloffLinear;
  picture.input.falloffTime[0] = 0.001;
  picture.input.timeStep = -1;
  picture.input.measured[0] = 0.5;
  picture.meter = {101, {0.5, 0.0, 0.0}, kApplyNormal, 0};
  picture.DrawAt(100);
  EXPECT_EQ(picture.meter.lastLevel[0], 0.5 - (-1 / (30 * 0.001)));
  EXPECT_EQ(MeterColumn(picture.frame, 800, 50, 450), ExpectedMeter(50, 450, 200, 200));
  EXPECT_EQ(picture.frame.DamagedGuardBytes(), 0);
}

// Frames too small for the layout still keep every write inside, and the
// meter state advances even when there is nothing to draw on.
TEST(SpectrumPicture, TinyFramesStayInside) {
  for (auto [W, H] : {std::pair{0, 0}, {1, 1}, {0, 5}, {5, 0}, {5, 3}, {9, 9}, {31, 11}, {64, 20}}) {
    SCOPED_TRACE(testing::Message() << W << " x " << H);
    Picture picture(W, H);
    for (int r = 0; r < 3; ++r) {
      picture.input.active[r] = true;
      picture.input.ranges[r] = {0, 31, 0.0, 1.0};
      picture.input.measured[r] = 1.0;
    }
    for (double& level : picture.input.levels) level = 1.0;
    picture.DrawAt(7);
    EXPECT_EQ(picture.frame.DamagedGuardBytes(), 0);
    EXPECT_EQ(picture.meter.lastFrameTime, 7);
    EXPECT_EQ(picture.meter.lastLevel[2], 1.0);
  }
}

} // namespace
