#include <cstring>
#include <vector>

#include "copy_offset.h"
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
  double delay = 0.0;          // seconds
  A_Time now{0, 1};            // composition time of the event
  std::vector<A_Time> offsets; // copy k's offset at [k - 1]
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

// The name a layer is shown under: its own, else its source's.
A_Err ShownName(RigSuites& s, AEGP_LayerH layer, char (&out)[AEGP_MAX_LAYER_NAME_SIZE + 1]) {
  char layer_name[AEGP_MAX_LAYER_NAME_SIZE + 1] = {};
  char item_name[AEGP_MAX_LAYER_NAME_SIZE + 1] = {};
  if (A_Err err = s.Layer()->AEGP_GetLayerName(layer, layer_name, item_name)) return err;
  std::memcpy(out, layer_name[0] ? layer_name : item_name, sizeof out);
  return A_Err(0);
}

A_Err CaptureSource(RigSuites& s, RepeatInputs& in) {
  if (A_Err err = s.Layer()->AEGP_GetLayerID(in.source, &in.id)) return err;
  if (A_Err err = ShownName(s, in.source, in.sourceName)) return err;
  return s.Layer()->AEGP_GetLayerOffset(in.source, &in.offset);
}

void ReadParams(PF_InData* in_data, PF_ParamDef* params[], RepeatInputs& in) {
  in.copies = int(params[kCopies]->u.fs_d.value + 0.5);
  in.delay = params[kLayerDelay]->u.fs_d.value;
  in.now = A_Time{in_data->current_time, A_u_long(in_data->time_scale)};
}

// Refusals: Repeat checks what would make the rig move or lose the user's
// layer, or build expressions that name no layer, before it changes anything.
constexpr const char* kRefusedParented =
    "Repeat refused: the layer hangs from a parent, and hanging it from the rig would move it. Unparent it (or "
    "Clean its rig) first. Nothing was changed.";
constexpr const char* kRefusedLongName =
    "Repeat refused: the layer's name is too long for the copies' expressions to find it (at most %d bytes). "
    "Nothing was changed.";
constexpr const char* kRefusedSharedName =
    "Repeat refused: another layer of the composition has the same name, so the copies' expressions could not "
    "tell them apart. Nothing was changed.";
constexpr const char* kRefusedOffset =
    "Repeat refused: copy %d would start at %.6g s, beyond the times the host holds at this rate. Nothing was "
    "changed.";
constexpr const char* kRefusedSuite =
    "Repeat refused: the host lacks a suite it needs (error %d). Nothing was changed.";

// The longest name the host surely gave whole: a name that fills the host's
// buffer may have been cut short.
constexpr size_t kLongestWholeName = AEGP_MAX_LAYER_NAME_SIZE - 2;

// Whether another layer of the composition is shown under the source's name.
A_Err NameShared(RigSuites& s, const RepeatInputs& in, bool* shared) {
  *shared = false;
  A_long count = 0;
  if (A_Err err = s.Layer()->AEGP_GetCompNumLayers(in.comp, &count)) return err;
  for (A_long i = 0; i < count && !*shared; ++i) {
    AEGP_LayerH layer = nullptr;
    if (A_Err err = s.Layer()->AEGP_GetCompLayerByIndex(in.comp, i, &layer)) return err;
    AEGP_LayerIDVal id = 0;
    if (!layer || s.Layer()->AEGP_GetLayerID(layer, &id) || id == in.id) continue;
    char name[AEGP_MAX_LAYER_NAME_SIZE + 1] = {};
    if (A_Err err = ShownName(s, layer, name)) return err;
    *shared = std::strcmp(name, in.sourceName) == 0;
  }
  return A_Err(0);
}

// The source must stay where it is and be found by its name.
A_Err CheckSource(RigSuites& s, const RepeatInputs& in, std::string* refusal) {
  AEGP_LayerH parent = nullptr;
  if (A_Err err = s.Layer()->AEGP_GetLayerParent(in.source, &parent)) return err;
  if (parent) return Refuse(refusal, kRefusedParented);
  if (std::strlen(in.sourceName) > kLongestWholeName) return Refuse(refusal, kRefusedLongName, int(kLongestWholeName));
  bool shared = false;
  if (A_Err err = NameShared(s, in, &shared)) return err;
  if (shared) return Refuse(refusal, kRefusedSharedName);
  return A_Err(0);
}

// Every copy's offset, or a refusal naming the first that does not fit.
A_Err PlanOffsets(RepeatInputs& in, std::string* refusal) {
  in.offsets.resize(size_t(in.copies > 0 ? in.copies : 0));
  for (int k = 1; k <= in.copies; ++k)
    if (!CopyOffset(in.offset, in.delay, k, &in.offsets[size_t(k - 1)]))
      return Refuse(refusal, kRefusedOffset, k, k * in.delay + double(in.offset.value) / double(in.offset.scale));
  return A_Err(0);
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
  return s.Layer()->AEGP_SetLayerOffset(copy, &in.offsets[size_t(k - 1)]);
}

} // namespace

A_Err Repeat(PF_InData* in_data, PF_OutData* /*out_data*/, PF_ParamDef* params[], std::string* refusal) {
  RigSuites s(in_data->pica_basicP);
  try {
    s.AcquireForRepeat();
  } catch (PF_Err err) {
    return Refuse(refusal, kRefusedSuite, int(err));
  }
  RepeatInputs in;
  if (A_Err err = s.PFInterface()->AEGP_GetEffectLayer(in_data->effect_ref, &in.source)) return err;
  if (A_Err err = s.Layer()->AEGP_GetLayerParentComp(in.source, &in.comp)) return err;
  SavedSelection selection(s);
  if (A_Err err = s.Comp()->AEGP_GetNewCollectionFromCompSelection(kNoPluginId, in.comp, selection.Out())) return err;
  if (A_Err err = CaptureInstalledKey(s, in_data, in)) return err;
  if (A_Err err = CaptureSource(s, in)) return err;
  ReadParams(in_data, params, in);
  if (A_Err err = CheckSource(s, in, refusal)) return err;
  if (A_Err err = PlanOffsets(in, refusal)) return err;

  AEGP_LayerH master = nullptr, base = nullptr;
  if (A_Err err = BuildNulls(s, in, &master, &base)) return err;
  AEGP_LayerH last_copy = nullptr;
  for (int k = in.copies; k >= 1; --k)
    if (A_Err err = BuildCopy(s, in, k, master, base, &last_copy)) return err;
  if (A_Err err = ApplyAndRemoveBrightnessContrast(s, in.source)) return err;
  return s.Comp()->AEGP_SetSelection(in.comp, selection.Get());
}

} // namespace ripplefold
