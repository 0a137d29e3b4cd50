/*
 * Turns a parameter's value into JSON by the same type switch as ParamNumbers, but integers stay
 * integers. A layer parameter with ID 0 and any unknown type are written as null.
 */
#include "param_value.h"

#include "fixed_point.h"

namespace svhost {

using nlohmann::json;

json ParamValueToJson(const PF_ParamDef& def, A_long layer_id) {
  const PF_ParamDefUnion& u = def.u;
  switch (def.param_type) {
    case PF_Param_FIX_SLIDER: return FromFixed(u.fd.value);
    case PF_Param_FLOAT_SLIDER: return u.fs_d.value;
    case PF_Param_SLIDER: return u.sd.value;
    case PF_Param_ANGLE: return FromFixed(u.ad.value);
    case PF_Param_CHECKBOX: return u.bd.value;
    case PF_Param_POPUP: return u.pd.value;
    case PF_Param_POINT: return json{FromFixed(u.td.x_value), FromFixed(u.td.y_value)};
    case PF_Param_COLOR: return json{u.cd.value.alpha, u.cd.value.red, u.cd.value.green, u.cd.value.blue};
    case PF_Param_LAYER: return layer_id ? json(layer_id) : json(nullptr);
    default: return nullptr;
  }
}

json KeyframeValueToJson(const PF_ParamDef& def, const std::vector<double>& value) {
  // A single number is written bare, like the scalars ParamValueToJson writes, and points are
  // excluded so they always stay arrays.
  if (value.size() == 1 && def.param_type != PF_Param_POINT) return value[0];
  return value;
}

} // namespace svhost
