/*
 * Converts doubles for the host, saturating or clamping instead of overflowing.
 */
#include "value_conversions.h"

#include <cmath>

namespace {

// Truncates a value already rounded by the caller; saturates outside int32.
int32_t SaturatingTrunc(double d) {
  if (std::isnan(d)) return 0;
  // 2147483648 is INT32_MAX + 1. Values above -2147483649 still truncate to INT32_MIN or higher.
  if (d >= 2147483648.0) return INT32_MAX;
  if (d <= -2147483649.0) return INT32_MIN;
  return static_cast<int32_t>(d);
}

double ClampUnit(double o) {
  if (!(o > 0.0)) return 0.0; // also NaN
  return o > 1.0 ? 1.0 : o;
}

} // namespace

// Example: x = 0.00001 gives 0.65536 + 0.5 = 1.15536, which truncates to 1.
PF_Fixed Fixed(double x) { return SaturatingTrunc(x * 65536.0 + (x < 0.0 ? -0.5 : 0.5)); }

int32_t TruncToInt32(double x) { return SaturatingTrunc(x); }

uint8_t UnitToByte(double c) {
  double v = c * 255.0 + 0.5;
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  return static_cast<uint8_t>(v);
}

uint8_t Opacity8(double o) { return static_cast<uint8_t>(std::floor(ClampUnit(o) * 255.0 + 0.5)); }

// Full opacity gives 32768, not 65535.
uint16_t Opacity16(double o) { return static_cast<uint16_t>(std::floor(ClampUnit(o) * 32768.0 + 0.5)); }
