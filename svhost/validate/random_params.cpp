/*
 * Picks a value for a settable effect parameter and applies it through the host as a user edit.
 * RandomPick draws one of three cases, Choose and ChooseReal turn that case into an edge or an
 * in-range value, and RandomParamValue fills a copy of the parameter's definition by type.
 * SetRandomParam chooses the parameter, notes the change with the session, applies it and expects
 * no warnings. Every draw comes from the session's seeded generator, so one seed repeats the same
 * edits.
 */
#include "random_params.h"

#include <cstdio>
#include <vector>

#include "project/fixed_point.h"

namespace svhost {

namespace {

enum class Pick { kMin, kMax, kInside };

// Uniform includes both ends, so 0, 1 and 2 map to kMin, kMax and kInside with equal odds.
Pick RandomPick(ValidationSession& session) { return Pick(session.Uniform(0, 2)); }

template <typename T>
T Choose(ValidationSession& session, Pick pick, T lo, T hi) {
  if (pick == Pick::kMin) return lo;
  if (pick == Pick::kMax) return hi;
  // Goes through int64_t, so fixed-point sliders get raw fixed values drawn between their bounds.
  return T(session.Uniform(int64_t(lo), int64_t(hi)));
}

double ChooseReal(ValidationSession& session, Pick pick, double lo, double hi) {
  if (pick == Pick::kMin) return lo;
  if (pick == Pick::kMax) return hi;
  // One of 1001 evenly spaced points, both edges included: lo 0, hi 100 and a draw of 250 give 25.
  return lo + (hi - lo) * double(session.Uniform(0, 1000)) / 1000.0;
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

void ChooseLayer(ValidationSession& session, ParamChoice& c) {
  const auto& layers = session.comp().layers;
  const int64_t pick = session.Uniform(0, int64_t(layers.size()));
  // A draw of 0 means no layer, and 1 to n pick the comp's layers in order. With two layers, each
  // of the three outcomes has a third of the odds.
  c.layerId = pick == 0 ? 0 : layers[size_t(pick - 1)]->id;
  c.text = c.layerId ? "layer " + std::to_string(c.layerId) : "none";
}

} // namespace

bool IsSettable(const ParamState& param) {
  switch (param.def.param_type) {
    case PF_Param_SLIDER:
    case PF_Param_FIX_SLIDER:
    case PF_Param_FLOAT_SLIDER:
    case PF_Param_ANGLE:
    case PF_Param_CHECKBOX:
    case PF_Param_COLOR:
    case PF_Param_POINT:
    case PF_Param_POPUP:
    case PF_Param_LAYER: return true;
    default: return false;
  }
}

ParamChoice RandomParamValue(ValidationSession& session, const EffectInstance& fx, int index) {
  const ParamState& param = fx.params.at(size_t(index));
  ParamChoice c;
  c.index = index;
  c.value = param.def;
  c.layerId = param.layerId;
  PF_ParamDefUnion& u = c.value.u;
  const Pick pick = RandomPick(session);
  switch (param.def.param_type) {
    case PF_Param_SLIDER:
      u.sd.value = Choose(session, pick, u.sd.valid_min, u.sd.valid_max);
      c.text = std::to_string(u.sd.value);
      break;
    case PF_Param_FIX_SLIDER:
      u.fd.value = Choose(session, pick, u.fd.valid_min, u.fd.valid_max);
      c.text = Number(FromFixed(u.fd.value));
      break;
    case PF_Param_FLOAT_SLIDER:
      u.fs_d.value = ChooseReal(session, pick, u.fs_d.valid_min, u.fs_d.valid_max);
      c.text = Number(u.fs_d.value);
      break;
    case PF_Param_ANGLE:
      // An angle whose range is empty or inverted gets a value between -720 and 720 degrees,
      // converted to fixed point.
      u.ad.value = u.ad.valid_max > u.ad.valid_min ? Choose(session, pick, u.ad.valid_min, u.ad.valid_max)
                                                   : ToFixed(ChooseReal(session, pick, -720.0, 720.0));
      c.text = Number(FromFixed(u.ad.value));
      break;
    case PF_Param_CHECKBOX:
      u.bd.value = Choose<A_long>(session, pick, 0, 1);
      c.text = std::to_string(u.bd.value);
      break;
    case PF_Param_POPUP:
      // Popup choices count from 1, so the range is 1 to num_choices.
      u.pd.value = Choose<A_long>(session, pick, 1, u.pd.num_choices);
      c.text = std::to_string(u.pd.value);
      break;
    case PF_Param_COLOR:
      // Only alpha follows the pick; red, green and blue are always drawn at random.
      u.cd.value = PF_Pixel{A_u_char(Choose(session, pick, 0, 255)), A_u_char(session.Uniform(0, 255)),
                            A_u_char(session.Uniform(0, 255)), A_u_char(session.Uniform(0, 255))};
      c.text = "colour";
      break;
    case PF_Param_POINT: {
      // Points range over the layer's source size, or over the comp's size when the layer has no
      // source.
      const A_long w = fx.layer->source ? fx.layer->source->width : session.comp().width;
      const A_long h = fx.layer->source ? fx.layer->source->height : session.comp().height;
      const double x = ChooseReal(session, pick, 0.0, double(w));
      const double y = ChooseReal(session, pick, 0.0, double(h));
      u.td.x_value = ToFixed(x);
      u.td.y_value = ToFixed(y);
      c.text = "[" + Number(x) + ", " + Number(y) + "]";
      break;
    }
    case PF_Param_LAYER: ChooseLayer(session, c); break;
    default: break;
  }
  return c;
}

std::optional<ParamChoice> SetRandomParam(ValidationSession& session, EffectInstance& fx) {
  std::vector<int> settable;
  // Index 0 is left out, as in every walk over params here.
  for (size_t i = 1; i < fx.params.size(); ++i)
    if (IsSettable(fx.params[i])) settable.push_back(int(i));
  if (settable.empty()) return std::nullopt;
  // Uniform's upper bound is inclusive, hence the size minus one.
  const int index = settable[size_t(session.Uniform(0, int64_t(settable.size()) - 1))];
  ParamChoice c = RandomParamValue(session, fx, index);
  const std::string change =
      "setting parameter " + std::to_string(index) + " (\"" + fx.params[size_t(index)].nameBytes + "\") to " + c.text;
  // Noted before ChangeParam runs, so the session already holds the change while the host applies
  // it.
  session.NoteChange(change);
  session.host().ChangeParam(fx, index, c.value, c.layerId);
  // A warning from the change fails the check, with the change's text as the step.
  session.ExpectClean(change);
  return c;
}

} // namespace svhost
