/*
 * Converts between seconds, frame counts and A_Time values, rounding to the nearest unit with
 * halves going away from zero.
 */
#include "time.h"

#include <cmath>

namespace svhost {

// For example, 2.5 gives 3 and -2.5 gives -3.
int64_t RoundHalfAway(double v) { return int64_t(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

bool FrameRateFromNumber(double fps, FrameRate* out) {
  struct Known {
    double fps;
    A_long num;
    A_u_long den;
  };
  static const Known kDropFrame[] = {{23.976, 24000, 1001}, {29.97, 30000, 1001}, {59.94, 60000, 1001}};
  for (const auto& k : kDropFrame) {
    // The tiny tolerance only absorbs representation error: 29.97 becomes 30000/1001, but 29.98
    // matches nothing here and is refused below.
    if (std::fabs(fps - k.fps) < 1e-9) {
      *out = FrameRate{k.num, k.den};
      return true;
    }
  }
  if (fps >= 1 && fps <= 1000 && fps == std::floor(fps)) {
    *out = FrameRate{A_long(fps), 1};
    return true;
  }
  return false;
}

A_Time SecondsToTime(double seconds, A_u_long scale) {
  return A_Time{A_long(RoundHalfAway(seconds * double(scale))), scale};
}

A_Time SecondsToFrameTime(double seconds, const FrameRate& rate) {
  // For example, one second at 30000/1001 is 29.97 frames, which rounds to frame 30 and is stored
  // as 30 × 1001 = 30030 units of scale 30000.
  return FrameToTime(RoundHalfAway(seconds * rate.PerSecond()), rate);
}

A_Time FrameToTime(int64_t frame, const FrameRate& rate) {
  return A_Time{A_long(frame * int64_t(rate.den)), A_u_long(rate.num)};
}

double TimeToSeconds(const A_Time& t) { return t.scale ? double(t.value) / double(t.scale) : 0.0; }

A_Time Rescale(const A_Time& t, A_u_long scale) {
  if (t.scale == scale) return t;
  return A_Time{A_long(RoundHalfAway(double(t.value) * double(scale) / double(t.scale))), scale};
}

} // namespace svhost
