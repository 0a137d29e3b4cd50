/*
 * Turns a scenario's JSON value into a parameter value, chosen by the parameter's type. The
 * definition and layer id are first copied into the outputs, then only the type's own union fields
 * are overwritten. Problems come back as text rather than exceptions, so the caller can attach the
 * key path and the value.
 */
#include "param_json.h"

#include <cmath>

#include "json_check.h"
#include "project/fixed_point.h"
#include "stream_loader.h"

namespace svhost {

using nlohmann::json;

namespace {

std::string RangeProblem(double v, double lo, double hi) {
  // NaN fails every comparison, so it is tested on its own. The range is inclusive: a value equal
  // to valid_max passes.
  if (std::isnan(v) || v < lo || v > hi) return "outside the valid range " + NumberText(lo) + " to " + NumberText(hi);
  return "";
}

bool IsWhole(const json& v) {
  // A double such as 3.0 counts as whole, while 3.5 does not.
  return v.is_number_integer() || (v.is_number() && std::floor(v.get<double>()) == v.get<double>());
}

} // namespace

std::string ParamFromJson(const json& value, const ParamState& param, const Project& project, PF_ParamDef* out,
                          A_long* layer_id) {
  *out = param.def;
  *layer_id = param.layerId;
  PF_ParamDefUnion& u = out->u;
  switch (param.def.param_type) {
    case PF_Param_FIX_SLIDER: {
      if (!value.is_number()) return "a number is expected";
      const double v = value.get<double>();
      // The fixed bounds are compared as doubles after conversion out of 16.16, and the accepted
      // value is converted back with ToFixed.
      std::string p = RangeProblem(v, FromFixed(u.fd.valid_min), FromFixed(u.fd.valid_max));
      if (!p.empty()) return p;
      u.fd.value = ToFixed(v);
      return "";
    }
    case PF_Param_FLOAT_SLIDER: {
      if (!value.is_number()) return "a number is expected";
      const double v = value.get<double>();
      std::string p = RangeProblem(v, u.fs_d.valid_min, u.fs_d.valid_max);
      if (!p.empty()) return p;
      u.fs_d.value = v;
      return "";
    }
    case PF_Param_SLIDER: {
      // A slider accepts 2.0 and stores the integer 2, but refuses 2.5 before any range check.
      if (!value.is_number() || !IsWhole(value)) return "a whole number is expected";
      std::string p = RangeProblem(value.get<double>(), u.sd.valid_min, u.sd.valid_max);
      if (!p.empty()) return p;
      u.sd.value = value.get<A_long>();
      return "";
    }
    case PF_Param_CHECKBOX:
      // Only exactly 0 or 1 is accepted; 1.0 passes as whole.
      if (!value.is_number() || !IsWhole(value) || (value.get<double>() != 0 && value.get<double>() != 1))
        return "0 or 1 is expected";
      u.bd.value = value.get<A_long>();
      return "";
    case PF_Param_POPUP:
      // Choices are 1-based: with num_choices 3, the values 1, 2 and 3 pass and 0 or 4 is refused.
      if (!value.is_number() || !IsWhole(value) || value.get<double>() < 1 || value.get<double>() > u.pd.num_choices)
        return "a choice from 1 to " + std::to_string(u.pd.num_choices) + " is expected";
      u.pd.value = value.get<A_long>();
      return "";
    case PF_Param_POINT:
      if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
        return "[x, y] in layer pixels is expected";
      // Any two numbers are taken as layer pixels and stored in 16.16 form.
      u.td.x_value = ToFixed(value[0].get<double>());
      u.td.y_value = ToFixed(value[1].get<double>());
      return "";
    case PF_Param_LAYER: {
      if (value.is_null()) {
        *layer_id = 0;
        return "";
      }
      if (!value.is_string()) return "a layer name or null is expected";
      const Layer* layer = nullptr;
      // A name that LoadLayerNameFromScenario refuses is caught, so it falls through to the same
      // "no layer is named" text as an unknown name.
      try {
        layer = project.FindLayer(LayerNameFromScenario(value, ""));
      } catch (const ScenarioError&) { // a name without a GBK form names no layer
      }
      if (!layer) return "no layer is named \"" + value.get<std::string>() + "\"";
      *layer_id = layer->id;
      return "";
    }
    // Any other parameter type has no settable value here and is refused.
    default: return "this parameter has no value to set";
  }
}

} // namespace svhost
