#include "picture/spectrum_picture.h"

#include <cmath>
#include <cstdint>

namespace wavecrest {
namespace {

constexpr double kHueStepDegrees = 7.5;
constexpr PF_Fixed kBarLightness = 0x8000;   // 0.5
constexpr PF_Fixed kBarSaturation = 0x10000; // 1.0
constexpr double kGridFirstStep = 4.0 / 3.0;
constexpr double kGridStepGrowth = 1.5;
constexpr uint8_t kMeterLit = 255;
constexpr uint8_t kMeterUnlit = 100;
constexpr int kCaptionRise = 8; // captions sit this far above yMin
constexpr int kDigitDrop = 2;   // digits sit this far below their box or meter

// Rounded half away from zero.
PF_Fixed FixedFromDouble(double value) { return static_cast<PF_Fixed>(std::lround(value * 65536.0)); }

// 0..1; anything not below 1.0 (NaN included) counts as 1.0.
double LimitLevel(double level) {
  if (!(level < 1.0)) return 1.0;
  return level < 0.0 ? 0.0 : level;
}

// Sets picture pixels left <= x < right of row y to `color`.
void FillRow(const RasterFrame& frame, int y, int left, int right, const PF_Pixel& color) {
  uint8_t* row = HeldRow(frame, y);
  if (row == nullptr) return;
  const HeldSpan span = HeldColumns(frame, left, right);
  for (int column = span.first; column < span.end; ++column) {
    uint8_t* pixel = row + static_cast<std::ptrdiff_t>(column) * 4;
    pixel[kAlpha] = color.alpha;
    pixel[kRed] = color.red;
    pixel[kGreen] = color.green;
    pixel[kBlue] = color.blue;
  }
}

void BlueMark(const RasterFrame& frame, int x, int y) {
  uint8_t* pixel = PixelAt(frame, x, y);
  if (pixel == nullptr) return;
  pixel[kAlpha] = 255;
  pixel[kBlue] = 255;
}

void GridRow(const RasterFrame& frame, const PictureGeometry& g, int y) {
  for (int x = g.gridLeft; x <= g.gridRight; ++x) BlueMark(frame, x, y);
}

void DrawBars(const RasterFrame& frame, const PictureGeometry& g, const PictureInput& input,
              const PictureCallbacks& callbacks) {
  for (int band = 0; band < kBandCount; ++band) {
    PF_Pixel color = callbacks.barColor(FixedFromDouble(band * kHueStepDegrees), kBarLightness, kBarSaturation);
    color.alpha = 255;
    const double level = LimitLevel(input.levels[band]);
    const int x0 = static_cast<int>(band * g.bw + g.xMin);
    const int x1 = static_cast<int>(band * g.bw + g.xMin + g.bw);
    const int h = static_cast<int>(g.plotHeight * level);
    for (int y = g.yMax; y > g.yMax - h; --y) FillRow(frame, y, x0, x1, color);
  }
}

void DrawCaptions(const RasterFrame& frame, const PictureGeometry& g) {
  DrawCaption(frame, Caption::kSpectrum, g.xMin, g.yMin - kCaptionRise);
  DrawCaption(frame, Caption::kOutputs, g.xMax, g.yMin - kCaptionRise);
}

// Rows that widen downward from yMin, then the bottom row and the plot's two
// side columns.
void DrawGrid(const RasterFrame& frame, const PictureGeometry& g) {
  if (g.yMin < g.yMax) {
    int y = g.yMin;
    double step = kGridFirstStep;
    do {
      GridRow(frame, g, y);
      step *= kGridStepGrowth;
      y = static_cast<int>(y + step);
    } while (y < g.yMax);
  }
  GridRow(frame, g, g.yMax);
  for (int y = g.yMin; y <= g.yMax; ++y) {
    BlueMark(frame, g.xMin, y);
    BlueMark(frame, g.xMax, y);
  }
}

bool BandInRange(int band) { return band >= 0 && band < kBandCount; }

void DrawRangeRects(const RasterFrame& frame, const PictureGeometry& g, const PictureInput& input) {
  for (int r = 0; r < kRangeCount; ++r) {
    const RangeGeometry& range = input.ranges[r];
    if (!input.active[r] || !BandInRange(range.bandLo) || !BandInRange(range.bandHi)) continue;
    const int left = static_cast<int>(range.bandLo * g.bw + g.xMin);
    const int right = static_cast<int>((range.bandHi + 1) * g.bw + g.xMin - 1.0);
    const int bottom = static_cast<int>(g.yMax - g.plotHeight * range.levelLo);
    const int top = static_cast<int>(g.yMax - g.plotHeight * range.levelHi);
    DrawRangeBox(frame, top, bottom, left, right);
    DrawGlyph(frame, DigitGlyph(r + 1), left, bottom + kDigitDrop);
  }
}

// The preview falloff: a frame that directly follows the one rendered before
// lets the last shown value fall off instead of dropping to the measured one.
// Updates the meter state and returns the values to show.
void AdvanceMeters(const PictureInput& input, SpectrumSequenceData& meter, const PictureCallbacks& callbacks,
                   double shown[kRangeCount]) {
  const bool follows =
      static_cast<int64_t>(input.currentTime) == static_cast<int64_t>(meter.lastFrameTime) + input.timeStep;
  for (int r = 0; r < kRangeCount; ++r) {
    const double d = input.timeStep / (static_cast<double>(input.timeScale) * input.falloffTime[r]);
    const double k = callbacks.pow(0.05, d);
    double value = input.measured[r];
    if (follows) {
      double c = value;
      if (input.falloff[r] == kFalloffLinear) c = meter.lastLevel[r] - d;
      if (input.falloff[r] == kFalloffExponential) c = meter.lastLevel[r] * k;
      if (c > value) value = c;
    }
    if (value < 0) value = 0;
    meter.lastLevel[r] = value;
    shown[r] = value;
  }
  meter.lastFrameTime = input.currentTime;
}

void MeterRow(const RasterFrame& frame, const PictureGeometry& g, double x, int y, uint8_t green) {
  uint8_t* row = HeldRow(frame, y);
  if (row == nullptr) return;
  for (int j = 0; j < g.meterWidth; ++j) {
    const int column = HeldIndex(static_cast<int>(j + x), frame.stepX);
    if (column == -1) continue;
    uint8_t* pixel = row + static_cast<std::ptrdiff_t>(column) * 4;
    pixel[kAlpha] = 255;
    pixel[kGreen] = green;
  }
}

void DrawMeters(const RasterFrame& frame, const PictureGeometry& g, const PictureInput& input,
                const double shown[kRangeCount]) {
  for (int r = 0; r < kRangeCount; ++r) {
    if (!input.active[r]) continue;
    const double x = g.meterX[r];
    const int rawH = static_cast<int>(g.plotHeight * input.measured[r]);
    for (int y = g.yMax; y > g.yMax - rawH; --y) MeterRow(frame, g, x, y, kMeterLit);
    for (int y = g.yMax - rawH; y >= g.yMin; --y) MeterRow(frame, g, x, y, kMeterUnlit);
    // A falloff run backwards in time (negative time step) can grow without
    // bound; its peak line is drawn only while it stays inside the frame.
    const double peak = g.plotHeight * shown[r];
    if (peak < g.yMax + 1.0) {
      const int shownH = static_cast<int>(peak);
      if (shownH != rawH) MeterRow(frame, g, x, g.yMax - shownH, kMeterLit);
    }
    DrawGlyph(frame, DigitGlyph(r + 1), static_cast<int>(x), g.yMax + kDigitDrop);
  }
}

} // namespace

PictureGeometry ComputePictureGeometry(int W, int H) {
  PictureGeometry g;
  g.xMin = static_cast<int>(W * 0.1);
  g.xMax = static_cast<int>(W * 0.7);
  g.yMin = static_cast<int>(H * 0.1);
  g.yMax = static_cast<int>(H * 0.9);
  g.bw = (g.xMax - g.xMin) * 0.03125;
  g.plotHeight = g.yMax - g.yMin;
  g.gridLeft = static_cast<int>(W * 0.05);
  g.gridRight = static_cast<int>(W * 0.95);
  g.meterX[0] = W * 0.8;
  g.meterX[1] = W * 0.85;
  g.meterX[2] = W * 0.9;
  g.meterWidth = static_cast<int>(g.bw);
  return g;
}

void DrawSpectrumPicture(const RasterFrame& frame, const PictureInput& input, SpectrumSequenceData& meter,
                         const PictureCallbacks& callbacks) {
  const PictureGeometry g = ComputePictureGeometry(frame.width, frame.height);
  // The unclipped loops stay inside any frame of at least one pixel; an
  // empty frame gets no drawing, only the meter state advances.
  const bool drawable = frame.width > 0 && frame.height > 0;
  if (drawable) {
    DrawBars(frame, g, input, callbacks);
    DrawCaptions(frame, g);
    DrawGrid(frame, g);
    DrawRangeRects(frame, g, input);
  }
  double shown[kRangeCount];
  AdvanceMeters(input, meter, callbacks, shown);
  if (drawable) DrawMeters(frame, g, input, shown);
}

} // namespace wavecrest
