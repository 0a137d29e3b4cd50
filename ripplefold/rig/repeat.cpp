#include <cstring>

#include "param_ids.h"
#include "rig.h"
#include "rig_helpers.h"
#include "rig_names.h"

namespace ripplefold {

namespace {

constexpr AEGP_PluginID kNoPluginId = 0;

// What Repeat reads once at its start and uses throughout.
struct RepeatInputs {
  AEGP_LayerH source = nullptr;
  AEGP_CompH comp = nullptr;
  AEGP_InstalledEffectKey key = AEGP_InstalledEffectKey_NONE;
  char effectName[AEGP_MAX_EFFECT_MATCH_NAME_SIZE + 1] = {};
  AEGP_LayerIDVal id = 0;
  char sourceName[AEGP_MAX_LAYER_NAME_SIZE + 1] = {}; // its own name, else its source's
  A_Time offset{0, 1};
  int copies = 0;
  double delay = 0.0; // seconds
  A_Time now{0, 1};   // composition time of the event
};

// The saved selection, disposed of whichever way Repeat ends.
class SavedSelection {
 public:
  explicit SavedSelection(RigSuites& s) : s_(s) {}
  // A host without the collection suite cannot take it back: then it stays
  // (the host reports it), and no exception leaves the destructor.
  ~SavedSelection() {
    if (!collection_) return;
    try {
      s_.Collection()->AEGP_DisposeCollection(collection_);
    } catch (...) {}
  }
  SavedSelection(const SavedSelection&) = delete;
  SavedSelection& operator=(const SavedSelection&) = delete;
  AEGP_Collection2H* Out() { return &collection_; }
  AEGP_Collection2H Get() const { return collection_; }

 private:
  RigSuites& s_;
  AEGP_Collection2H collection_ = nullptr;
};

A_Err CaptureInstalledKey(RigSuites& s, PF_InData* in_data, RepeatInputs& in) {
  AEGP_EffectRefH self = nullptr;
  if (A_Err err = s.PFInterface()->AEGP_GetNewEffectForEffect(kNoPluginId, in_data->effect_ref, &self)) return err;
  s.Effect()->AEGP_GetInstalledKeyFromLayerEffect(self, &in.key); // result ignored
  s.Effect()->AEGP_DisposeEffect(self);                           // result ignored
  return s.Effect()->AEGP_GetEffectMatchName(in.key, in.effectName);
}

A_Err CaptureSource(RigSuites& s, RepeatInputs& in) {
  if (A_Err err = s.Layer()->AEGP_GetLayerID(in.source, &in.id)) return err;
  char layer_name[AEGP_MAX_LAYER_NAME_SIZE + 1] = {};
  char item_name[AEGP_MAX_LAYER_NAME_SIZE + 1] = {};
  if (A_Err err = s.Layer()->AEGP_GetLayerName(in.source, layer_name, item_name)) return err;
  std::memcpy(in.sourceName, layer_name[0] ? layer_name : item_name, sizeof in.sourceName);
  return s.Layer()->AEGP_GetLayerOffset(in.source, &in.offset);
}

void ReadParams(PF_InData* in_data, PF_ParamDef* params[], RepeatInputs& in) {
  in.copies = int(params[kCopies]->u.fs_d.value + 0.5);
  in.delay = params[kLayerDelay]->u.fs_d.value;
  in.now = A_Time{in_data->current_time, A_u_long(in_data->time_scale)};
}

// The copy's start: the source's plus k delays, in the source offset's scale.
A_Time CopyOffset(const RepeatInputs& in, int k) {
  const double scale = double(in.offset.scale);
  const double seconds = k * in.delay + in.offset.value / scale;
  return A_Time{A_long(int32_t(seconds * scale)), in.offset.scale};
}

// The master and base nulls, with the source hanging from the base null.
A_Err BuildNulls(RigSuites& s, const RepeatInputs& in, AEGP_LayerH* master, AEGP_LayerH* base) {
  char name[kRigNameSize];
  if (!MasterNullName(in.id, name)) return kErrTextDoesNotFit;
  if (A_Err err = CreateCopyNull(s, name, false, in.comp, master)) return err;
  if (A_Err err = PlaceBelow(s, *master, in.source)) return err;
  if (!BaseNullName(in.id, name)) return kErrTextDoesNotFit;
  if (A_Err err = CreateCopyNull(s, name, true, in.comp, base)) return err;
  if (A_Err err = s.Layer()->AEGP_SetLayerFlag(*base, AEGP_LayerFlag_VIDEO_ACTIVE, false)) return err;
  PlaceBelow(s, *base, in.source); // result ignored
  if (A_Err err = ParentKeepingPosition(s, in.source, *base, in.now)) return err;
  return ParentKeepingPosition(s, *base, *master, in.now);
}

// Copy k and its copy null. Copy N is made from the source layer and loses
// this effect and its transform keyframes; the others are made from copy N.
A_Err BuildCopy(RigSuites& s, const RepeatInputs& in, int k, AEGP_LayerH master, AEGP_LayerH base,
                AEGP_LayerH* last_copy) {
  char name[kRigNameSize];
  if (!CopyName(k, in.id, name)) return kErrTextDoesNotFit;
  AEGP_LayerH copy = nullptr;
  if (A_Err err = DuplicateAsCopy(s, k == in.copies ? in.source : *last_copy, name, &copy)) return err;
  if (A_Err err = PlaceBelow(s, copy, in.source)) return err;
  if (k == in.copies) {
    *last_copy = copy;
    if (A_Err err = RemoveEffectInstances(s, copy, in.key)) return err;
    if (A_Err err = ClearTransformKeyframes(s, copy)) return err;
  }
  if (!CopyNullName(k, in.id, name)) return kErrTextDoesNotFit;
  AEGP_LayerH copy_null = nullptr;
  if (A_Err err = CreateCopyNull(s, name, true, in.comp, &copy_null)) return err;
  if (A_Err err = s.Layer()->AEGP_SetLayerFlag(copy_null, AEGP_LayerFlag_VIDEO_ACTIVE, false)) return err;
  if (A_Err err = PlaceBelow(s, copy_null, base)) return err;
  if (A_Err err = ParentKeepingPosition(s, copy_null, master, in.now)) return err;
  if (A_Err err = ParentKeepingPosition(s, copy, copy_null, in.now)) return err;
  if (A_Err err = ApplyCopyNullExpressions(s, copy_null, in.sourceName, in.effectName, k - 1)) return err;
  if (A_Err err = ApplyCopyExpressions(s, copy, in.sourceName, in.effectName, k - 1)) return err;
  const A_Time offset = CopyOffset(in, k);
  return s.Layer()->AEGP_SetLayerOffset(copy, &offset);
}

} // namespace

A_Err Repeat(PF_InData* in_data, PF_OutData* /*out_data*/, PF_ParamDef* params[]) {
  RigSuites s(in_data->pica_basicP);
  RepeatInputs in;
  if (A_Err err = s.PFInterface()->AEGP_GetEffectLayer(in_data->effect_ref, &in.source)) return err;
  if (A_Err err = s.Layer()->AEGP_GetLayerParentComp(in.source, &in.comp)) return err;
  SavedSelection selection(s);
  if (A_Err err = s.Comp()->AEGP_GetNewCollectionFromCompSelection(kNoPluginId, in.comp, selection.Out())) return err;
  if (A_Err err = CaptureInstalledKey(s, in_data, in)) return err;
  if (A_Err err = CaptureSource(s, in)) return err;
  ReadParams(in_data, params, in);

  AEGP_LayerH master = nullptr, base = nullptr;
  if (A_Err err = BuildNulls(s, in, &master, &base)) return err;
  AEGP_LayerH last_copy = nullptr;
  for (int k = in.copies; k >= 1; --k)
    if (A_Err err = BuildCopy(s, in, k, master, base, &last_copy)) return err;
  if (A_Err err = ApplyAndRemoveBrightnessContrast(s, in.source)) return err;
  return s.Comp()->AEGP_SetSelection(in.comp, selection.Get());
}

} // namespace ripplefold
