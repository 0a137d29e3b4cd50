/*
 * Finds a source layer's composition and ID text, then tests one layer index at a time against the
 * rig's names; FindRigScope fills the scope that RigLayerAt reads.
 */
#include "rig_scope.h"

namespace ripplefold {

A_Err FindRigScope(const AEGP_LayerSuite8* layers, AEGP_LayerH source, RigScope* scope) {
  AEGP_LayerIDVal id = 0;
  if (A_Err err = layers->AEGP_GetLayerID(source, &id)) return err;
  IdText(id, scope->idText);
  if (A_Err err = layers->AEGP_GetLayerParentComp(source, &scope->comp)) return err;
  return layers->AEGP_GetCompNumLayers(scope->comp, &scope->count);
}

A_Err RigLayerAt(const AEGP_LayerSuite8* layers, const RigScope& scope, A_long index, bool with_nulls,
                 AEGP_LayerH* layer) {
  *layer = nullptr;
  AEGP_LayerH candidate = nullptr;
  if (A_Err err = layers->AEGP_GetCompLayerByIndex(scope.comp, index, &candidate)) return err;
  if (!candidate) return A_Err(0);
  char name[AEGP_MAX_LAYER_NAME_SIZE + 1] = {};
  // Only the layer's own name is read; an empty one matches none of the rig's forms.
  if (A_Err err = layers->AEGP_GetLayerName(candidate, name, nullptr)) return err;
  if (MatchReplicaName(scope.idText, name, with_nulls)) *layer = candidate;
  return A_Err(0);
}

} // namespace ripplefold
