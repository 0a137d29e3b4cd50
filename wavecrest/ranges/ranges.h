// Ranges: rectangles laid over the spectrum picture that turn band levels
// into one value each, the falloff that shapes that value from step to step,
// and the mapping onto the Output slider's interval.
#pragma once

#include "pf_effect.h"
#include "spectrum/analyze_spectrum.h"

namespace wavecrest {

struct RangeGeometry {
  int bandLo, bandHi;      // within 0..31 when the picture is wide enough
  double levelLo, levelHi; // within 0..1
};

struct RangeValues {
  double value[3];
};

// The band and level span of each of the three ranges, for a picture of
// width W and height H (does not look at Active).
void GetRangeGeometry(PF_ParamDef* params[], A_long W, A_long H, RangeGeometry out[3]);

// The three range values (0.0 for an inactive range or one whose bands lie
// outside 0..31) from the 32 band levels.
RangeValues MeasureRanges(PF_ParamDef* params[], const double levels[kBandCount], A_long W, A_long H);

// One falloff step: `mode` a FalloffMode, `prev` the previous step's value,
// `v` the new measurement, `d` step length / Falloff Time, `decay` the
// exponential factor 0.05^d. Returns the new value (also the next `prev`).
double FalloffStep(int mode, double prev, double v, double d, double decay);

struct OutputInterval {
  double minimum, maximum;
};

// The interval an Output Preset gives (Custom reads customMin/customMax).
OutputInterval OutputIntervalForPreset(int preset, double customMin, double customMax);

// output = (maximum - minimum) * v + minimum
double MapOutput(const OutputInterval& interval, double v);

} // namespace wavecrest
