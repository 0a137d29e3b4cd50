// Time in the project: rational frame rates and A_Time values.
#pragma once

#include <cstdint>
#include <string>

#include "pf_effect.h"

namespace svhost {

// A frame rate num/den: 30 is 30/1, 29.97 is 30000/1001. A composition's
// times are counted in units of 1/num seconds; one frame is den units.
struct FrameRate {
  A_long num = 30;
  A_u_long den = 1;
  double PerSecond() const { return double(num) / double(den); }
};

// The rate a number names: the usual drop-frame rates (23.976, 29.97, 59.94)
// become their exact rationals; other whole numbers are n/1; anything else is
// refused (returns false).
bool FrameRateFromNumber(double fps, FrameRate* out);

// Seconds to the nearest unit of the scale, halves away from zero.
A_Time SecondsToTime(double seconds, A_u_long scale);
// Seconds to the nearest frame, in units of the rate's scale.
A_Time SecondsToFrameTime(double seconds, const FrameRate& rate);
A_Time FrameToTime(int64_t frame, const FrameRate& rate);
double TimeToSeconds(const A_Time& t);

// The same moment in another scale, to the nearest unit.
A_Time Rescale(const A_Time& t, A_u_long scale);

int64_t RoundHalfAway(double v);

} // namespace svhost
