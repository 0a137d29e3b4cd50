/*
 * Builds the host's one built-in effect as a plug-in record whose entry point is a function here,
 * with PiPL text properties giving its kind, name and match name. The entry handles three cases:
 * parameter setup adds two float sliders through the in_data add_param callback, render copies the
 * input layer to the output unchanged, and every other command succeeds doing nothing.
 */
#include "host_effects.h"

#include <cstring>

namespace svhost {

namespace {

PF_Err AddSlider(PF_InData* in_data, A_long id, const char* name) {
  PF_ParamDef def;
  // Zeroing the whole record leaves every field that add_param reads defined, and keeps the last
  // byte of name zero even when strncpy truncates a longer name.
  std::memset(&def, 0, sizeof def);
  def.param_type = PF_Param_FLOAT_SLIDER;
  def.uu.id = id;
  std::strncpy(def.name, name, sizeof def.name - 1);
  def.u.fs_d.valid_min = def.u.fs_d.slider_min = -100.0f;
  def.u.fs_d.valid_max = def.u.fs_d.slider_max = 100.0f;
  def.u.fs_d.precision = 1;
  return in_data->inter.add_param(in_data->effect_ref, -1, &def);
}

PF_Err SV_CALLCONV BrightnessContrastEntry(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                           PF_LayerDef* output, void* /*extra*/) {
  switch (cmd) {
    case PF_Cmd_PARAMS_SETUP:
      if (PF_Err err = AddSlider(in_data, 1, "Brightness")) return err;
      if (PF_Err err = AddSlider(in_data, 2, "Contrast")) return err;
      // Three counts params[0], the input layer, plus the two sliders just added.
      out_data->num_params = 3;
      return PF_Err_NONE;
    case PF_Cmd_RENDER: return in_data->utils->copy(in_data->effect_ref, &params[0]->u.ld, output, nullptr, nullptr);
    default: return PF_Err_NONE;
  }
}

PiplProperty TextProperty(const char* key, const char* text) {
  PiplProperty p;
  p.key = key;
  p.text = text;
  return p;
}

} // namespace

std::vector<std::unique_ptr<LoadedPlugin>> MakeHostEffects() {
  std::vector<std::unique_ptr<LoadedPlugin>> effects;
  auto bc = std::make_unique<LoadedPlugin>();
  bc->path = "(host) Brightness & Contrast";
  bc->entry = BrightnessContrastEntry;
  bc->pipl.properties = {TextProperty("kind", "eFKT"), TextProperty("name", "Brightness & Contrast"),
                         TextProperty("eMNA", "ADBE Brightness & Contrast 2")};
  effects.push_back(std::move(bc));
  return effects;
}

} // namespace svhost
