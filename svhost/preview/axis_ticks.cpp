/*
 * Chooses round tick steps and lists their multiples across a range.
 */
#include "axis_ticks.h"

#include <cmath>

namespace svhost {

double TickStep(double span, int most) {
  const double raw = span / most;
  // For span 730 and most 10: raw is 73, power is 10, and 100 is the first candidate reaching 73.
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= raw * (1 - 1e-12)) return m * power;
  return 10.0 * power;
}

std::vector<double> AxisTicks(double lo, double hi, int most) {
  std::vector<double> ticks;
  if (!(hi > lo)) return ticks;
  const double step = TickStep(hi - lo, most);
  for (double k = std::ceil(lo / step - 1e-9); k * step <= hi + step * 1e-9; k += 1.0)
    ticks.push_back(k * step == 0.0 ? 0.0 : k * step);
  return ticks;
}

} // namespace svhost
