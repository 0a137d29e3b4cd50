#include "rig.h"
#include "rig_names.h"
#include "rig_scope.h"
#include "rig_suites.h"

namespace ripplefold {

namespace {

// Deletes one layer of the rig; a null's item goes with it.
A_Err DeleteRigLayer(RigSuites& s, AEGP_LayerH layer) {
  AEGP_LayerFlags flags = 0;
  s.Layer()->AEGP_GetLayerFlags(layer, &flags); // result ignored
  if (!(flags & AEGP_LayerFlag_NULL_LAYER)) return s.Layer()->AEGP_DeleteLayer(layer);
  AEGP_ItemH item = nullptr;
  s.Layer()->AEGP_GetLayerSourceItem(layer, &item); // result ignored
  s.Layer()->AEGP_DeleteLayer(layer);               // result ignored
  return s.Item()->AEGP_DeleteItem(item);
}

} // namespace

A_Err Clean(PF_InData* in_data, PF_OutData* /*out_data*/, PF_ParamDef* /*params*/[]) {
  RigSuites s(in_data->pica_basicP);
  AEGP_LayerH source = nullptr;
  if (A_Err err = s.PFInterface()->AEGP_GetEffectLayer(in_data->effect_ref, &source)) return err;
  RigScope scope;
  if (A_Err err = FindRigScope(s.Layer(), source, &scope)) return err;
  // From the last index down: the indices still to visit stay valid.
  for (A_long i = scope.count - 1; i >= 0; --i) {
    AEGP_LayerH layer = nullptr;
    if (A_Err err = RigLayerAt(s.Layer(), scope, i, true, &layer)) return err;
    if (!layer) continue;
    if (A_Err err = DeleteRigLayer(s, layer)) return err;
  }
  return A_Err(0);
}

} // namespace ripplefold
