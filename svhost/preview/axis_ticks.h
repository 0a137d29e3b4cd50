// Tick values for the axes of a preview's top view: round numbers of
// composition pixels (1, 2 or 5 times a power of ten apart).
#pragma once

#include <vector>

namespace svhost {

// The smallest step of 1, 2 or 5 times a power of ten that divides `span`
// into at most `most` parts (`span` > 0, `most` >= 1).
double TickStep(double span, int most);

// The multiples of TickStep(hi - lo, most) from lo to hi, both included.
std::vector<double> AxisTicks(double lo, double hi, int most);

} // namespace svhost
