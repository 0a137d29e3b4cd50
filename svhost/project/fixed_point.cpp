/*
 * Converts doubles to 16.16 fixed point, catching NaN and out-of-range values before the rounding
 * cast.
 */
#include "fixed_point.h"

#include <cmath>
#include <cstdint>

namespace svhost {

PF_Fixed ToFixed(double v) {
  const double scaled = v * 65536.0;
  if (std::isnan(scaled)) return 0;
  if (scaled >= 2147483647.0) return INT32_MAX;
  if (scaled <= -2147483648.0) return INT32_MIN;
  return PF_Fixed(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}

} // namespace svhost
