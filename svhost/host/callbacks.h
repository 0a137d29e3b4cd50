// The callback tables the host puts into in_data: the interact callbacks
// (parameters, custom UI, audio, progress) and the util callbacks (memory,
// images, colour, the ANSI maths and text routines).
#pragma once

#include "pf_effect.h"
#include "project/fixed_point.h" // ToFixed, FromFixed

namespace svhost {

const PF_InteractCallbacks& InteractCallbacks();
PF_UtilCallbacks* UtilCallbacks();

} // namespace svhost
