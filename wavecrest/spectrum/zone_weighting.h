// Zone weighting: the four user gains (Sub Base, Base, Mid, Treble) applied
// to the raw band levels, with cross-fades where the zones meet.
#pragma once

#include "spectrum/analyze_spectrum.h" // kBandCount

namespace wavecrest {

struct ZoneGains {
  double subBase, base, mid, treble;
};

// How much of each gain a band takes.
struct ZoneWeights {
  double sub, base, mid, treble;
};

ZoneWeights ZoneWeightsOfBand(int band);

// level = (wBase*Base + wSub*SubBase + wMid*Mid + wTreble*Treble) * 6 * level,
// limited to at most 1.0. Entries of exactly 0.0 (bands not requested) stay
// 0.0.
void WeightZones(const ZoneGains& gains, double levels[kBandCount]);

} // namespace wavecrest
