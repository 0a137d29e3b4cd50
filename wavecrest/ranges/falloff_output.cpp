// The falloff that shapes a range's value from one step to the next, and the
// mapping of that value onto the Output slider's interval.
#include "param_ids.h"
#include "ranges/ranges.h"

namespace wavecrest {

double FalloffStep(int mode, double prev, double v, double d, double decay) {
  if (mode == kFalloffLinear) {
    const double c = prev - d;
    if (c > v) v = c;
  } else if (mode == kFalloffExponential) {
    const double c = prev * decay;
    if (c > v) v = c;
  }
  if (v < 0) v = 0;
  if (mode == kFalloffNone) v = v + prev; // integrates
  return v;
}

OutputInterval OutputIntervalForPreset(int preset, double customMin, double customMax) {
  switch (preset) {
    case kPreset0To1: return {0.0, 1.0};
    case kPresetMinus1To1: return {-1.0, 1.0};
    case kPreset0To360: return {0.0, 360.0};
    case kPresetMinus180To180: return {-180.0, 180.0};
    case kPresetCustom: return {customMin, customMax};
    default: return {0.0, 100.0}; // preset 1 and any unknown value
  }
}

double MapOutput(const OutputInterval& interval, double v) {
  return (interval.maximum - interval.minimum) * v + interval.minimum;
}

} // namespace wavecrest
