// A parameter's value as the numbers an expression sees and keyframes hold:
// one number for sliders, angles, checkboxes and popups, [x, y] for points,
// [alpha, red, green, blue] for colours, the layer ID for layer parameters.
#pragma once

#include <vector>

#include "pf_effect.h"

namespace svhost {

std::vector<double> ParamNumbers(const PF_ParamDef& def, A_long layer_id);

} // namespace svhost
