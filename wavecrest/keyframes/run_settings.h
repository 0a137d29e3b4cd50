// The arithmetic of one keyframe run, apart from the host: the settings fixed
// at its start (time base, ranges, request mask), the span of keyframe
// times, the progress counters and the shaping of each step's measured
// values into Output numbers.
#pragma once

#include "param_ids.h"
#include "pf_effect.h"
#include "ranges/ranges.h"
#include "spectrum/analyze_spectrum.h"

namespace wavecrest {

struct RangeRun {
  bool active = false;
  int falloff = kFalloffInstant;
  double falloffTime = 0.0; // seconds
  OutputInterval interval{0.0, 100.0};
  double d = 0.0;     // step length / Falloff Time (ComputeFalloffFactors)
  double decay = 1.0; // 0.05^d, the exponential falloff factor per step
};

struct RunSettings {
  bool useCompFps = true;    // the rate is the composition's frame rate
  double rate = 0.0;         // keyframes per second
  A_long ticksPerSecond = 0; // C: the run's time base, rate × 100 truncated
  A_long step = 0;           // ticks between keyframes, C / rate truncated
  RangeRun ranges[kRangeCount];
  double requestMask[kBandCount] = {}; // 1.0 for the bands an active range reads

  bool AnyActive() const;
  // False when the rate gives no time base: not a number or infinite (a
  // frame step of 0), below one tick a second, or a C beyond 32 bits. C and
  // step are then 0 and no keyframe time exists.
  bool HasTimeBase() const { return step > 0; }
};

// Reads the run's parameters. `time_scale` / `time_step` is the composition's
// frame rate (used when Use Comp FPS is on); `width` and `height` the layer's
// size, which places the ranges over the bands. Any rate is accepted here;
// see HasTimeBase.
RunSettings ReadRunSettings(PF_ParamDef* params[], A_u_long time_scale, A_long time_step, A_long width, A_long height);

// Fills each range's d and decay, the power taken with `pow` (the host's).
void ComputeFalloffFactors(RunSettings& settings, A_FpLong (*pow)(A_FpLong, A_FpLong));

// Keyframe times run from `start` while below `end`, in ticks of the run's
// time base, layer time. Times beyond 32 bits of ticks are held at its ends.
struct TickSpan {
  A_long start = 0, end = 0;
};
TickSpan TicksOf(const A_Time& layer_start, const A_Time& layer_end, A_long ticks_per_second);

// Whether the run's ticks fit the 32 bits of a time value: both ends of the
// work area in ticks, and the last step past its end. A run far into a long
// layer at many keyframes a second does not, and must not start.
bool TicksFit(const A_Time& layer_start, const A_Time& layer_end, const RunSettings& settings);

// The Info panel's "(current/total)" at keyframe time t: unsigned integer
// divisions, so the current number can pass the total by one at the last key.
struct Progress {
  A_u_long current = 0, total = 0;
};
Progress ProgressAt(A_long t, const TickSpan& span, A_long step);

// One step: each range's falloff from `prev` (updated in place) and its
// output mapping, for all three ranges whether active or not.
struct StepOutputs {
  double value[kRangeCount];
};
StepOutputs ShapeStep(const RunSettings& settings, const RangeValues& measured, double prev[kRangeCount]);

} // namespace wavecrest
