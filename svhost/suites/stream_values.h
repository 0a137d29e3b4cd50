// The values of effect parameter streams as the AEGP suites pass them: one
// number for sliders, angles, checkboxes and popups, x and y for points (in
// layer pixels), the same numbers the project keeps in keyframes.
#pragma once

#include <vector>

#include "aegp_suites.h"
#include "pf_effect.h"

namespace svhost {

// How many numbers a parameter type's stream value has; 0 for a type whose
// stream carries no value that can be keyframed here.
int StreamDimension(PF_ParamType type);

// A parameter's current value as stream numbers.
std::vector<double> ParamStreamValue(const PF_ParamDef& def);

// Stream numbers into and out of an AEGP stream value of a stream of `type`.
void ToStreamVal(PF_ParamType type, const std::vector<double>& value, AEGP_StreamVal2* out);
std::vector<double> FromStreamVal(PF_ParamType type, const AEGP_StreamVal2& value);

} // namespace svhost
