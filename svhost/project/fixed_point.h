// 16.16 fixed-point numbers as the host converts them.
#pragma once

#include "pf_effect.h"

namespace svhost {

// To 16.16 rounding half away from zero, saturating outside the
// representable range; NaN is 0.
PF_Fixed ToFixed(double v);
inline double FromFixed(PF_Fixed f) { return double(f) / 65536.0; }

} // namespace svhost
