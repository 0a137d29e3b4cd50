#include "copy_offset.h"

#include <cmath>
#include <cstdint>

namespace ripplefold {

namespace {

// How far from a whole number a product may lie and still count as it: a
// millionth of a tick, plus the rounding a double carries at large values.
double WholeTolerance(double ticks) { return 1e-6 + std::fabs(ticks) * 1e-13; }

} // namespace

bool CopyOffset(const A_Time& source_offset, double delay_seconds, int k, A_Time* offset) {
  const double scale = double(source_offset.scale);
  if (scale == 0.0) return false;
  const double seconds = k * delay_seconds + source_offset.value / scale;
  const double ticks = seconds * scale;
  if (!std::isfinite(ticks)) return false;
  const double nearest = std::nearbyint(ticks);
  const double whole = std::fabs(ticks - nearest) <= WholeTolerance(ticks) ? nearest : std::trunc(ticks);
  if (whole < double(INT32_MIN) || whole > double(INT32_MAX)) return false;
  *offset = A_Time{A_long(whole), source_offset.scale};
  return true;
}

} // namespace ripplefold
