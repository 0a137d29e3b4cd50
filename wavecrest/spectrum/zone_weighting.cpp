/*
 * Splits each band's gain across four zones by band index, cross-fading at bands 2, 10–12 and
 * 20–22, then scales each requested band level by its blended gain times six, capped at 1.0.
 */
#include "spectrum/zone_weighting.h"

namespace wavecrest {

namespace {
constexpr double kThird = 0.3333333333; // the cross-fade step, as tuned (not the exact third)
} // namespace

ZoneWeights ZoneWeightsOfBand(int band) {
  if (band <= 1) return {1.0, 0.0, 0.0, 0.0};
  if (band == 2) return {0.5, 0.5, 0.0, 0.0};
  if (band <= 9) return {0.0, 1.0, 0.0, 0.0};
  if (band <= 12) {
    // Band 10 gives b = 3 thirds, almost all base; band 12 gives b = one third, leaving about two
    // thirds to mid.
    const double b = static_cast<double>(13 - band) * kThird;
    return {0.0, b, 1.0 - b, 0.0};
  }
  if (band <= 19) return {0.0, 0.0, 1.0, 0.0};
  if (band <= 22) {
    const double m = static_cast<double>(23 - band) * kThird;
    return {0.0, 0.0, m, 1.0 - m};
  }
  return {0.0, 0.0, 0.0, 1.0};
}

void WeightZones(const ZoneGains& gains, double levels[kBandCount]) {
  for (int j = 0; j < kBandCount; ++j) {
    if (levels[j] == 0.0) continue;
    const ZoneWeights w = ZoneWeightsOfBand(j);
    const double gain = w.base * gains.base + w.sub * gains.subBase + w.mid * gains.mid + w.treble * gains.treble;
    const double level = gain * 6.0 * levels[j];
    levels[j] = level < 1.0 ? level : 1.0; // "not below 1.0" includes NaN
  }
}

} // namespace wavecrest
