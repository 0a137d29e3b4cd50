#include "keyframes/run_settings.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>

#include "param_read.h"

namespace wavecrest {

namespace {

RangeRun ReadRange(PF_ParamDef* params[], int r) {
  RangeRun run;
  run.active = CheckboxValue(params, RangeParam(r, kRange1Active));
  run.falloff = PopupValue(params, RangeParam(r, kRange1Falloff));
  run.falloffTime = FixedSliderValue(params, RangeParam(r, kRange1FalloffTime));
  run.interval = OutputIntervalForPreset(PopupValue(params, RangeParam(r, kRange1OutputPreset)),
                                         FixedSliderValue(params, RangeParam(r, kRange1Min)),
                                         FixedSliderValue(params, RangeParam(r, kRange1Max)));
  return run;
}

// Bands outside 0..31 (a picture too narrow for the spectrum) are never
// requested: their ranges measure 0.0 whatever the levels.
void MarkBands(const RangeGeometry& g, double mask[kBandCount]) {
  for (int j = std::max(g.bandLo, 0); j <= std::min(g.bandHi, kBandCount - 1); ++j) mask[j] = 1.0;
}

constexpr double kTicksLimit = 2147483648.0; // 2^31: the first tick count beyond an A_long

// C = rate × 100 and step = C / rate, both truncated. Only a C of at least
// one tick that fits an A_long is converted (the comparison is false for a
// rate that is not a number); otherwise both stay 0.
void SetTimeBase(RunSettings& s) {
  const double c = s.rate * 100.0;
  if (!(c >= 1.0 && c < kTicksLimit)) return;
  s.ticksPerSecond = A_long(c);
  s.step = A_long(double(s.ticksPerSecond) / s.rate);
}

// A tick count truncated toward zero, held within an A_long.
A_long TicksAt(double ticks) {
  if (ticks <= -kTicksLimit) return std::numeric_limits<A_long>::min();
  if (ticks >= kTicksLimit) return std::numeric_limits<A_long>::max();
  return A_long(ticks);
}

} // namespace

bool RunSettings::AnyActive() const {
  return std::any_of(std::begin(ranges), std::end(ranges), [](const RangeRun& r) { return r.active; });
}

RunSettings ReadRunSettings(PF_ParamDef* params[], A_u_long time_scale, A_long time_step, A_long width, A_long height) {
  RunSettings s;
  s.useCompFps = CheckboxValue(params, kUseCompFps);
  s.rate = s.useCompFps ? double(time_scale) / double(time_step) : FixedSliderValue(params, kKeyframesPerSecond);
  SetTimeBase(s);

  RangeGeometry geometry[kRangeCount];
  GetRangeGeometry(params, width, height, geometry);
  for (int r = 0; r < kRangeCount; ++r) {
    s.ranges[r] = ReadRange(params, r);
    if (s.ranges[r].active) MarkBands(geometry[r], s.requestMask);
  }
  return s;
}

void ComputeFalloffFactors(RunSettings& s, A_FpLong (*pow)(A_FpLong, A_FpLong)) {
  for (RangeRun& r : s.ranges) {
    r.d = double(s.step) / (double(s.ticksPerSecond) * r.falloffTime);
    r.decay = pow(0.05, r.d);
  }
}

TickSpan TicksOf(const A_Time& layer_start, const A_Time& layer_end, A_long ticks_per_second) {
  // A time without a scale names no moment: nothing to walk.
  if (layer_start.scale == 0 || layer_end.scale == 0) return {};
  const double c = double(ticks_per_second);
  return {TicksAt(double(layer_start.value) / double(layer_start.scale) * c),
          TicksAt(double(layer_end.value) / double(layer_end.scale) * c)};
}

bool TicksFit(const A_Time& layer_start, const A_Time& layer_end, const RunSettings& settings) {
  if (layer_start.scale == 0 || layer_end.scale == 0) return true; // no span, no ticks
  const double c = double(settings.ticksPerSecond);
  const double lowest = double(std::numeric_limits<A_long>::min());
  const double highest = double(std::numeric_limits<A_long>::max()) - double(std::max<A_long>(settings.step, 0));
  for (const A_Time& t : {layer_start, layer_end}) {
    const double ticks = double(t.value) / double(t.scale) * c;
    if (!(ticks >= lowest && ticks <= highest)) return false;
  }
  return true;
}

Progress ProgressAt(A_long t, const TickSpan& span, A_long step) {
  // The differences are taken in 64 bits: a span held at the ends of the
  // 32-bit range is wider than an A_long.
  const A_u_long s = A_u_long(step);
  return {A_u_long(int64_t(t) - span.start) / s + 1, A_u_long(int64_t(span.end) - span.start) / s};
}

StepOutputs ShapeStep(const RunSettings& settings, const RangeValues& measured, double prev[kRangeCount]) {
  StepOutputs out{};
  for (int r = 0; r < kRangeCount; ++r) {
    const RangeRun& range = settings.ranges[r];
    const double v = FalloffStep(range.falloff, prev[r], measured.value[r], range.d, range.decay);
    out.value[r] = MapOutput(range.interval, v);
    prev[r] = v;
  }
  return out;
}

} // namespace wavecrest
