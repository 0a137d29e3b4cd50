// The callback tables the host puts into in_data: the interact callbacks
// (parameters, custom UI, audio, progress) and the util callbacks (memory,
// images, colour, the ANSI maths and text routines).
#pragma once

#include "pf_effect.h"

namespace svhost {

const PF_InteractCallbacks& InteractCallbacks();
PF_UtilCallbacks* UtilCallbacks();

// Fixed-point conversions as the host performs them: to 16.16 rounding half
// away from zero, saturating outside the representable range.
PF_Fixed ToFixed(double v);
inline double FromFixed(PF_Fixed f) { return double(f) / 65536.0; }

} // namespace svhost
