#include <algorithm>
#include <vector>

#include "rig.h"
#include "rig_helpers.h"
#include "rig_names.h"
#include "rig_scope.h"
#include "rig_suites.h"

namespace ripplefold {

namespace {

constexpr const char* kRefusedSuite = "Clean refused: the host lacks a suite it needs (error %d). Nothing was changed.";

// The layers Clean removes, by layer ID and handle (from the last index
// up), and the source layer, which it never removes.
struct CleanSet {
  AEGP_LayerIDVal sourceId = 0;
  AEGP_ItemH sourceItem = nullptr;
  std::vector<AEGP_LayerH> layers;
  std::vector<AEGP_LayerIDVal> ids;

  bool Holds(AEGP_LayerIDVal id) const { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
};

// Every layer named as the source's rig, except the source itself (whose
// own name may fit the scheme).
A_Err CollectSet(RigSuites& s, const RigScope& scope, CleanSet* set) {
  for (A_long i = scope.count - 1; i >= 0; --i) {
    AEGP_LayerH layer = nullptr;
    if (A_Err err = RigLayerAt(s.Layer(), scope, i, true, &layer)) return err;
    if (!layer) continue;
    AEGP_LayerIDVal id = 0;
    if (A_Err err = s.Layer()->AEGP_GetLayerID(layer, &id)) return err;
    if (id == set->sourceId) continue;
    set->layers.push_back(layer);
    set->ids.push_back(id);
  }
  return A_Err(0);
}

// Layers that stay (the source among them) but hang from a layer of the set
// are let go where they are, before their parent goes: whatever the host
// does to the children of a deleted layer, they do not move.
A_Err ReleaseChildren(RigSuites& s, const RigScope& scope, const CleanSet& set, const A_Time& now) {
  for (A_long i = 0; i < scope.count; ++i) {
    AEGP_LayerH layer = nullptr, parent = nullptr;
    AEGP_LayerIDVal id = 0, parent_id = 0;
    if (A_Err err = s.Layer()->AEGP_GetCompLayerByIndex(scope.comp, i, &layer)) return err;
    if (!layer) continue;
    if (A_Err err = s.Layer()->AEGP_GetLayerID(layer, &id)) return err;
    if (set.Holds(id)) continue;
    if (A_Err err = s.Layer()->AEGP_GetLayerParent(layer, &parent)) return err;
    if (!parent) continue;
    if (A_Err err = s.Layer()->AEGP_GetLayerID(parent, &parent_id)) return err;
    if (set.Holds(parent_id))
      if (A_Err err = UnparentKeepingPosition(s, layer, now)) return err;
  }
  return A_Err(0);
}

// Whether a layer of the composition uses the item.
A_Err ItemInUse(RigSuites& s, AEGP_CompH comp, AEGP_ItemH item, bool* used) {
  *used = false;
  A_long count = 0;
  if (A_Err err = s.Layer()->AEGP_GetCompNumLayers(comp, &count)) return err;
  for (A_long i = 0; i < count && !*used; ++i) {
    AEGP_LayerH layer = nullptr;
    AEGP_ItemH source = nullptr;
    if (A_Err err = s.Layer()->AEGP_GetCompLayerByIndex(comp, i, &layer)) return err;
    if (layer && !s.Layer()->AEGP_GetLayerSourceItem(layer, &source)) *used = source == item;
  }
  return A_Err(0);
}

// Deletes the set's layers, remembering the items of its nulls.
A_Err DeleteLayers(RigSuites& s, const CleanSet& set, std::vector<AEGP_ItemH>* null_items) {
  for (AEGP_LayerH layer : set.layers) {
    AEGP_LayerFlags flags = 0;
    s.Layer()->AEGP_GetLayerFlags(layer, &flags); // result ignored
    AEGP_ItemH item = nullptr;
    if (flags & AEGP_LayerFlag_NULL_LAYER) s.Layer()->AEGP_GetLayerSourceItem(layer, &item); // result ignored
    if (A_Err err = s.Layer()->AEGP_DeleteLayer(layer)) return err;
    if (item && item != set.sourceItem && std::find(null_items->begin(), null_items->end(), item) == null_items->end())
      null_items->push_back(item);
  }
  return A_Err(0);
}

// A null's item goes with it only when no layer left uses it: a null source
// shares its item with its copies, and a user's duplicate of a rig null
// shares the null's. Deleting such an item would delete those layers too.
A_Err DeleteUnusedItems(RigSuites& s, AEGP_CompH comp, const std::vector<AEGP_ItemH>& items) {
  for (AEGP_ItemH item : items) {
    bool used = false;
    if (A_Err err = ItemInUse(s, comp, item, &used)) return err;
    if (!used)
      if (A_Err err = s.Item()->AEGP_DeleteItem(item)) return err;
  }
  return A_Err(0);
}

} // namespace

A_Err Clean(PF_InData* in_data, PF_OutData* /*out_data*/, PF_ParamDef* /*params*/[], std::string* refusal) {
  RigSuites s(in_data->pica_basicP);
  try {
    s.AcquireForClean();
  } catch (PF_Err err) {
    return Refuse(refusal, kRefusedSuite, int(err));
  }
  AEGP_LayerH source = nullptr;
  if (A_Err err = s.PFInterface()->AEGP_GetEffectLayer(in_data->effect_ref, &source)) return err;
  RigScope scope;
  if (A_Err err = FindRigScope(s.Layer(), source, &scope)) return err;
  CleanSet set;
  if (A_Err err = s.Layer()->AEGP_GetLayerID(source, &set.sourceId)) return err;
  s.Layer()->AEGP_GetLayerSourceItem(source, &set.sourceItem); // result ignored: none is never deleted
  if (A_Err err = CollectSet(s, scope, &set)) return err;
  const A_Time now{in_data->current_time, A_u_long(in_data->time_scale)};
  if (A_Err err = ReleaseChildren(s, scope, set, now)) return err;
  std::vector<AEGP_ItemH> null_items;
  if (A_Err err = DeleteLayers(s, set, &null_items)) return err;
  return DeleteUnusedItems(s, scope.comp, null_items);
}

} // namespace ripplefold
