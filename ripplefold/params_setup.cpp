#include "params_setup.h"

#include "param_table.h"

namespace ripplefold {

namespace {

PF_Err AddParams(PF_InData* in_data) {
  for (const ParamRow& row : kParamTable) {
    PF_ParamDef def;
    BuildParamDef(row, in_data->utils->ansi.strcpy, &def);
    if (PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, &def)) return err;
  }
  return PF_Err_NONE;
}

// The buttons live in the Effect Controls panel only: no composition, layer
// or preview window UI.
PF_Err RegisterCommandRowUi(PF_InData* in_data) {
  PF_CustomUIInfo info = {};
  info.events = PF_CustomEFlag_EFFECT;
  return in_data->inter.register_ui(in_data->effect_ref, &info);
}

} // namespace

PF_Err SetupParams(PF_InData* in_data, PF_OutData* out_data) {
  if (PF_Err err = AddParams(in_data)) return err;
  PF_Err err = RegisterCommandRowUi(in_data);
  out_data->num_params = kNumParams;
  return err;
}

} // namespace ripplefold
