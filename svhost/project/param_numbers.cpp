/*
 * Flattens a parameter's current value into plain numbers by switching on its type and reading the
 * matching union member. Fixed-point sliders, angles and point coordinates go through FromFixed,
 * and other values are widened to double.
 */
#include "param_numbers.h"

#include "host/callbacks.h"

namespace svhost {

std::vector<double> ParamNumbers(const PF_ParamDef& def, A_long layer_id) {
  const PF_ParamDefUnion& u = def.u;
  switch (def.param_type) {
    case PF_Param_FIX_SLIDER: return {FromFixed(u.fd.value)};
    case PF_Param_FLOAT_SLIDER: return {u.fs_d.value};
    case PF_Param_SLIDER: return {double(u.sd.value)};
    case PF_Param_ANGLE: return {FromFixed(u.ad.value)};
    case PF_Param_CHECKBOX: return {double(u.bd.value)};
    case PF_Param_POPUP: return {double(u.pd.value)};
    case PF_Param_POINT: return {FromFixed(u.td.x_value), FromFixed(u.td.y_value)};
    case PF_Param_COLOR:
      return {double(u.cd.value.alpha), double(u.cd.value.red), double(u.cd.value.green), double(u.cd.value.blue)};
    // A layer parameter's number is the caller's layer_id, not anything read from the union.
    case PF_Param_LAYER: return {double(layer_id)};
    default: return {};
  }
}

} // namespace svhost
