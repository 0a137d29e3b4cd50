/*
 * Maps PF parameter types to the numbers their AEGP streams carry. StreamDimension gives the count
 * (0, 1 or 2), ParamStreamValue reads the numbers from a param def, and ToStreamVal and
 * FromStreamVal move them into and out of AEGP_StreamVal2. The two switches list the same types,
 * so a type added to one must be added to the other.
 */
#include "stream_values.h"

#include "host/callbacks.h"

namespace svhost {

int StreamDimension(PF_ParamType type) {
  switch (type) {
    case PF_Param_SLIDER:
    case PF_Param_FIX_SLIDER:
    case PF_Param_FLOAT_SLIDER:
    case PF_Param_ANGLE:
    case PF_Param_CHECKBOX:
    case PF_Param_POPUP: return 1;
    case PF_Param_POINT: return 2;
    default: return 0;
  }
}

// Fixed-point fields go through FromFixed, and integer fields are widened, so a slider at 5 gives
// {5.0}. Any other type gives an empty vector.
std::vector<double> ParamStreamValue(const PF_ParamDef& def) {
  const PF_ParamDefUnion& u = def.u;
  switch (def.param_type) {
    case PF_Param_SLIDER: return {double(u.sd.value)};
    case PF_Param_FIX_SLIDER: return {FromFixed(u.fd.value)};
    case PF_Param_FLOAT_SLIDER: return {u.fs_d.value};
    case PF_Param_ANGLE: return {FromFixed(u.ad.value)};
    case PF_Param_CHECKBOX: return {double(u.bd.value)};
    case PF_Param_POPUP: return {double(u.pd.value)};
    case PF_Param_POINT: return {FromFixed(u.td.x_value), FromFixed(u.td.y_value)};
    default: return {};
  }
}

// The output is zeroed first, so an empty or short vector leaves zeros rather than old contents.
void ToStreamVal(PF_ParamType type, const std::vector<double>& value, AEGP_StreamVal2* out) {
  *out = AEGP_StreamVal2{};
  if (StreamDimension(type) == 2 && value.size() >= 2) {
    out->two_d = AEGP_TwoDVal{value[0], value[1]};
  } else if (StreamDimension(type) == 1 && !value.empty()) {
    out->one_d = value[0];
  }
}

std::vector<double> FromStreamVal(PF_ParamType type, const AEGP_StreamVal2& value) {
  switch (StreamDimension(type)) {
    case 1: return {value.one_d};
    case 2: return {value.two_d.x, value.two_d.y};
    default: return {};
  }
}

} // namespace svhost
