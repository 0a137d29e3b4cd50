/*
 * Works out where a range's rectangle lies over the spectrum picture and what it reads there.
 * SpectrumAreaOf lays out the band area from the picture size. RangeGeometryOf orders and clamps
 * the two corners into that area, then turns them into band indices and a 0..1 level span.
 * MeasureRange walks those bands and returns one value.
 */
#include "ranges/range_measure.h"

#include <utility>

#include "param_ids.h"

namespace wavecrest {

namespace {

double Clamp(double v, double lo, double hi) {
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  return v;
}

// (x - xMin) / bw truncated toward zero, or -1 where that is not a number
// an int can hold (bw = 0 gives an infinite or NaN quotient).
int BandIndexAt(double x, const SpectrumArea& area) {
  const double position = (x - area.xMin) / area.bw;
  // Written as a negated test so that a NaN position, which fails every comparison, also returns
  // -1.
  if (!(position > -2147483648.0 && position < 2147483648.0)) return -1;
  return static_cast<int>(position);
}

bool IsBand(int index) { return index >= 0 && index < kBandCount; }

} // namespace

SpectrumArea SpectrumAreaOf(A_long W, A_long H) {
  SpectrumArea area{};
  area.xMin = static_cast<int>(0.1 * W);
  area.xMax = static_cast<int>(0.7 * W);
  area.yMin = static_cast<int>(0.1 * H);
  area.yMax = static_cast<int>(0.9 * H);
  area.bw = static_cast<double>(area.xMax - area.xMin) * 0.03125;
  return area;
}

RangeGeometry RangeGeometryOf(const SpectrumArea& area, const RangeSetting& range) {
  double xA = range.xA, yA = range.yA, xB = range.xB, yB = range.yB;
  const bool trigger = range.type == kTypeTrigger;
  // The trigger's threshold is Corner A's height, so its y values stay put.
  if (!trigger && yA > yB) std::swap(yA, yB);
  if (xA > xB) std::swap(xA, xB);

  yA = Clamp(yA, area.yMin, area.yMax);
  yB = Clamp(yB, area.yMin, area.yMax);
  // The right limit is xMax - 1 so that the corner stays in band 31: with W = 1000, xMin = 100 and
  // bw = 18.75, x = 699 gives band 31.9 → 31, while x = 700 would give 32.
  xA = Clamp(xA, area.xMin, area.xMax - 1);
  xB = Clamp(xB, area.xMin, area.xMax - 1);
  // A trigger keeps only Corner A's height, so levelLo equals levelHi and the span is zero.
  if (trigger) yB = yA;

  // When yMax equals yMin, both corners clamp to that one row, so a factor of 1 still gives levels
  // of 0 without dividing by zero.
  const double k = area.yMax == area.yMin ? 1.0 : 1.0 / static_cast<double>(area.yMax - area.yMin);
  RangeGeometry g{};
  g.bandLo = BandIndexAt(xA, area);
  g.bandHi = BandIndexAt(xB, area);
  // Rows grow downward, so the lower corner yB gives levelLo.
  g.levelLo = (area.yMax - yB) * k;
  g.levelHi = (area.yMax - yA) * k;
  return g;
}

double MeasureRange(const RangeGeometry& g, const RangeSetting& range, const double levels[kBandCount]) {
  if (!range.active || !IsBand(g.bandLo) || !IsBand(g.bandHi)) return 0.0;
  const double span = g.levelHi - g.levelLo;
  double acc = 0.0;
  for (int j = g.bandLo; j <= g.bandHi; ++j) {
    const double lv = Clamp(levels[j], 0.0, 1.0);
    // With a zero span, a band counts fully once its level reaches levelLo, and not at all below
    // it.
    const double r = span > 0 ? Clamp((lv - g.levelLo) / span, 0.0, 1.0) : (lv >= g.levelLo ? 1.0 : 0.0);
    if (range.type == kTypePeak)
      acc = acc > r ? acc : r;
    else
      acc = acc + r;
  }
  // Peak returns the highest fraction and Average divides the sum by the band count; any other
  // type returns the sum, which can pass 1. With a zero span the result is 1 when any band reached
  // the threshold.
  if (span > 0) return range.type == kTypeAverage ? acc / (g.bandHi - g.bandLo + 1) : acc;
  return acc >= 1.0 ? 1.0 : 0.0;
}

} // namespace wavecrest
