/*
 * Small steps for building the rig, each a short run of AEGP suite calls through RigSuites.
 * Position shifts read values before expressions and move either a stream's static value or each
 * of its keyframes, and the parenting helpers use them so that a layer keeps its place when its
 * parent changes. Keyframes and effects are deleted by walking indices from the last down, so each
 * deletion leaves the indices still to visit valid. Stream and effect handles taken from the host
 * are disposed of before a step returns, also when a call in between fails.
 */
#include "rig_helpers.h"

#include <cstring>
#include <string>

namespace ripplefold {

namespace {

// Every AEGP call of the rig passes plug-in ID 0 where the call takes one.
constexpr AEGP_PluginID kNoPluginId = 0;

// A parent chain longer than this (the host refuses loops) is not followed further.
constexpr int kMaxParentDepth = 10000;

// Compared with each installed effect's match name in ApplyAndRemoveBrightnessContrast.
constexpr const char* kBrightnessContrastMatchName = "ADBE Brightness & Contrast 2";

// The streams ClearTransformKeyframes empties, one after another.
constexpr AEGP_LayerStream kTransformStreams[] = {
    AEGP_LayerStream_ANCHORPOINT, AEGP_LayerStream_POSITION, AEGP_LayerStream_SCALE,    AEGP_LayerStream_OPACITY,
    AEGP_LayerStream_ORIENTATION, AEGP_LayerStream_ROTATE_X, AEGP_LayerStream_ROTATE_Y, AEGP_LayerStream_ROTATION};

// Adds component by component; callers subtract by passing the negated vector.
void AddPosition(AEGP_ThreeDVal& to, const AEGP_ThreeDVal& by) {
  to.x += by.x;
  to.y += by.y;
  to.z += by.z;
}

// A stream without keyframes: its static value moved by `by`.
void ShiftStaticPosition(RigSuites& s, AEGP_StreamRefH stream, const AEGP_ThreeDVal& by, const A_Time& now) {
  AEGP_StreamValue2 value{};
  // The `true` asks for the value before expressions, so the shift lands on the stored value; a
  // failed read leaves the stream untouched and nothing to dispose of.
  if (s.Stream()->AEGP_GetNewStreamValue(kNoPluginId, stream, AEGP_LTimeMode_CompTime, &now, true, &value)) return;
  AddPosition(value.val.three_d, by);
  // The result of setting is ignored; the value is disposed of either way.
  s.Stream()->AEGP_SetStreamValue(kNoPluginId, stream, &value);
  s.Stream()->AEGP_DisposeStreamValue(&value);
}

// A keyframed stream: every keyframe's value moved by `by`; the first error
// ends the walk.
void ShiftPositionKeyframes(RigSuites& s, AEGP_StreamRefH stream, A_long count, const AEGP_ThreeDVal& by) {
  const AEGP_KeyframeSuite1* keys = s.Keyframe();
  // An error part way leaves the earlier keyframes shifted and the later ones not, and nothing
  // reports it.
  for (A_long i = 0; i < count; ++i) {
    A_Time key_time{};
    if (keys->AEGP_GetKeyframeTime(stream, i, AEGP_LTimeMode_CompTime, &key_time)) return;
    AEGP_StreamValue2 value{};
    if (keys->AEGP_GetNewKeyframeValue(kNoPluginId, stream, i, &value)) return;
    AddPosition(value.val.three_d, by);
    const A_Err set = keys->AEGP_SetKeyframeValue(stream, i, &value);
    // Disposed of before the check, so a failed set does not keep the value.
    const A_Err disposed = s.Stream()->AEGP_DisposeStreamValue(&value);
    if (set || disposed) return;
  }
}

// One of the layer's own transform values at `now`, before expressions.
A_Err OwnValueAt(RigSuites& s, AEGP_LayerH layer, AEGP_LayerStream which, const A_Time& now, AEGP_ThreeDVal* out) {
  AEGP_StreamVal2 value{};
  const A_Err err =
      s.Stream()->AEGP_GetLayerStreamValue(layer, which, AEGP_LTimeMode_CompTime, &now, true, &value, nullptr);
  // On error `out` keeps what it held.
  if (!err) *out = value.three_d;
  return err;
}

// How far the parent chain above `layer` moves it at `now`: each parent's
// position less its anchor point, summed up the chain.
A_Err ChainTranslation(RigSuites& s, AEGP_LayerH layer, const A_Time& now, AEGP_ThreeDVal* sum) {
  *sum = AEGP_ThreeDVal{};
  AEGP_LayerH up = nullptr;
  if (A_Err err = s.Layer()->AEGP_GetLayerParent(layer, &up)) return err;
  // Walks from the direct parent upward. Example: one parent at position (500, 300, 0) with anchor
  // point (50, 50, 0) gives a sum of (450, 250, 0).
  for (int depth = 0; up && depth < kMaxParentDepth; ++depth) {
    AEGP_ThreeDVal position{}, anchor{};
    if (A_Err err = OwnValueAt(s, up, AEGP_LayerStream_POSITION, now, &position)) return err;
    if (A_Err err = OwnValueAt(s, up, AEGP_LayerStream_ANCHORPOINT, now, &anchor)) return err;
    AddPosition(*sum, position);
    AddPosition(*sum, AEGP_ThreeDVal{-anchor.x, -anchor.y, -anchor.z});
    if (A_Err err = s.Layer()->AEGP_GetLayerParent(up, &up)) return err;
  }
  return A_Err(0);
}

// Deletes the keyframes of one stream, from the last; the first error is returned.
A_Err ClearStreamKeyframes(RigSuites& s, AEGP_LayerH layer, AEGP_LayerStream which) {
  AEGP_StreamRefH stream = nullptr;
  if (A_Err err = s.Stream()->AEGP_GetNewLayerStream(kNoPluginId, layer, which, &stream)) return err;
  A_long count = 0;
  A_Err err = s.Keyframe()->AEGP_GetStreamNumKFs(stream, &count);
  // From the last down, because deleting index 0 first would shift the rest and skip every other
  // keyframe; the first error stops the deleting.
  for (A_long i = count - 1; !err && i >= 0; --i) err = s.Keyframe()->AEGP_DeleteKeyframe(stream, i);
  const A_Err disposed = s.Stream()->AEGP_DisposeStream(stream);
  // The stream is disposed of in any case; a keyframe error is returned in preference to a
  // disposal error.
  return err ? err : disposed;
}

A_Err ApplyTemplates(RigSuites& s, AEGP_LayerH layer, const ExpressionTemplate* templates, int count,
                     const char* source_name, const char* effect_name, int k_minus_1) {
  // `k_minus_1 + 1` hands the templates k itself.
  const ExpressionFills fills{source_name, effect_name, RepeatDelayLabel(), TransformDelayLabel(), k_minus_1 + 1};
  std::string text;
  text.reserve(kExpressionSize);
  for (int i = 0; i < count; ++i) {
    // A template that does not fit stops the run; the streams before it keep their new
    // expressions.
    if (!FillTemplate(templates[i], fills, &text)) return kErrTextDoesNotFit;
    if (A_Err err = SetExpressionOnStream(s, layer, templates[i].stream, text.c_str())) return err;
  }
  return A_Err(0);
}

} // namespace

A_Err CreateCopyNull(RigSuites& s, const char* name, bool shy, AEGP_CompH comp, AEGP_LayerH* layer) {
  *layer = nullptr;
  if (A_Err err = s.Comp()->AEGP_CreateNullInComp(name, comp, nullptr, layer)) return err;
  // Every rig null is 3D; `shy` only decides the shy flag, whose error is returned.
  if (A_Err err = s.Layer()->AEGP_SetLayerFlag(*layer, AEGP_LayerFlag_LAYER_IS_3D, true)) return err;
  if (A_Err err = s.Layer()->AEGP_SetLayerName(*layer, name)) return err;
  if (shy) return s.Layer()->AEGP_SetLayerFlag(*layer, AEGP_LayerFlag_SHY, true);
  return A_Err(0);
}

A_Err DuplicateAsCopy(RigSuites& s, AEGP_LayerH layer, const char* name, AEGP_LayerH* duplicate) {
  *duplicate = nullptr;
  // Uses the version 10 layer suite, the one that offers duplication.
  if (A_Err err = s.Layer10()->AEGP_DuplicateLayer(layer, duplicate)) return err;
  if (A_Err err = s.Layer()->AEGP_SetLayerName(*duplicate, name)) return err;
  return s.Layer()->AEGP_SetLayerFlag(*duplicate, AEGP_LayerFlag_SHY, true);
}

A_Err PlaceBelow(RigSuites& s, AEGP_LayerH layer, AEGP_LayerH reference) {
  A_long reference_index = 0, layer_index = 0;
  if (A_Err err = s.Layer()->AEGP_GetLayerIndex(reference, &reference_index)) return err;
  if (A_Err err = s.Layer()->AEGP_GetLayerIndex(layer, &layer_index)) return err;
  // Taken out from above the reference, the layer lets the reference move up one.
  const A_long target = layer_index > reference_index ? reference_index + 1 : reference_index;
  return s.Layer()->AEGP_ReorderLayer(layer, target);
}

A_Err ShiftPosition(RigSuites& s, AEGP_LayerH layer, const AEGP_ThreeDVal& by, const A_Time& now) {
  AEGP_StreamRefH stream = nullptr;
  if (A_Err err = s.Stream()->AEGP_GetNewLayerStream(kNoPluginId, layer, AEGP_LayerStream_POSITION, &stream))
    return err;
  A_long count = 0;
  // If the keyframe count cannot be read, nothing is shifted, yet the step still succeeds.
  if (!s.Keyframe()->AEGP_GetStreamNumKFs(stream, &count)) {
    if (count == 0)
      ShiftStaticPosition(s, stream, by, now);
    else
      ShiftPositionKeyframes(s, stream, count, by);
  }
  // The disposal result is ignored: once the stream is had, the step answers 0.
  s.Stream()->AEGP_DisposeStream(stream);
  return A_Err(0);
}

A_Err ParentKeepingPosition(RigSuites& s, AEGP_LayerH child, AEGP_LayerH parent, const A_Time& now) {
  AEGP_ThreeDVal parent_pos{};
  // Example: parent at (100, 50, 0) and child at (300, 200, 0) leaves the child at (200, 150, 0)
  // before parenting. A parent position that cannot be read means parenting without any shift.
  if (!OwnValueAt(s, parent, AEGP_LayerStream_POSITION, now, &parent_pos)) {
    if (A_Err err = ShiftPosition(s, child, AEGP_ThreeDVal{-parent_pos.x, -parent_pos.y, -parent_pos.z}, now))
      return err;
  }
  return s.Layer()->AEGP_SetLayerParent(child, parent);
}

A_Err UnparentKeepingPosition(RigSuites& s, AEGP_LayerH child, const A_Time& now) {
  AEGP_ThreeDVal chain{};
  // Measured before the parent is cleared, while the chain still exists.
  if (A_Err err = ChainTranslation(s, child, now, &chain)) return err;
  if (A_Err err = ShiftPosition(s, child, chain, now)) return err;
  return s.Layer()->AEGP_SetLayerParent(child, nullptr);
}

A_Err RemoveEffectInstances(RigSuites& s, AEGP_LayerH layer, AEGP_InstalledEffectKey key) {
  const AEGP_EffectSuite1* fx = s.Effect();
  A_long count = 0;
  if (A_Err err = fx->AEGP_GetLayerNumEffects(layer, &count)) return err;
  // From the last down, so that deleting an effect does not shift the ones still to visit.
  for (A_long i = count - 1; i >= 0; --i) {
    AEGP_EffectRefH effect = nullptr;
    if (A_Err err = fx->AEGP_GetLayerEffectByIndex(kNoPluginId, layer, i, &effect)) return err;
    AEGP_InstalledEffectKey installed = AEGP_InstalledEffectKey_NONE;
    // An effect whose key cannot be read is kept; the result of deleting is ignored.
    if (!fx->AEGP_GetInstalledKeyFromLayerEffect(effect, &installed) && installed == key)
      fx->AEGP_DeleteLayerEffect(effect);
    // Disposed of on every pass, deleted or not.
    if (A_Err err = fx->AEGP_DisposeEffect(effect)) return err;
  }
  return A_Err(0);
}

A_Err ClearTransformKeyframes(RigSuites& s, AEGP_LayerH layer) {
  for (AEGP_LayerStream which : kTransformStreams)
    if (A_Err err = ClearStreamKeyframes(s, layer, which)) return err;
  return A_Err(0);
}

A_Err ApplyAndRemoveBrightnessContrast(RigSuites& s, AEGP_LayerH layer) {
  const AEGP_EffectSuite1* fx = s.Effect();
  A_long count = 0;
  if (A_Err err = fx->AEGP_GetNumInstalledEffects(&count)) return err;
  AEGP_InstalledEffectKey key = AEGP_InstalledEffectKey_NONE;
  bool found = false;
  // Starting from AEGP_InstalledEffectKey_NONE, each call gives the next installed effect; when
  // the match is found the loop ends with `key` holding it.
  for (A_long i = 0; i < count && !found; ++i) {
    if (A_Err err = fx->AEGP_GetNextInstalledEffect(key, &key)) return err;
    char match_name[AEGP_MAX_EFFECT_MATCH_NAME_SIZE + 1] = {};
    if (A_Err err = fx->AEGP_GetEffectMatchName(key, match_name)) return err;
    found = std::strcmp(match_name, kBrightnessContrastMatchName) == 0;
  }
  // A host without the effect is not an error.
  if (!found) return A_Err(0);
  AEGP_EffectRefH effect = nullptr;
  if (A_Err err = fx->AEGP_ApplyEffect(kNoPluginId, layer, key, &effect)) return err;
  const A_Err deleted = fx->AEGP_DeleteLayerEffect(effect);
  const A_Err disposed = fx->AEGP_DisposeEffect(effect);
  // A deletion error is returned before a disposal error.
  return deleted ? deleted : disposed;
}

A_Err SetExpressionOnStream(RigSuites& s, AEGP_LayerH layer, AEGP_LayerStream which, const char* text) {
  AEGP_StreamRefH stream = nullptr;
  if (A_Err err = s.Stream()->AEGP_GetNewLayerStream(kNoPluginId, layer, which, &stream)) return err;
  s.Stream()->AEGP_SetExpression(kNoPluginId, stream, text); // a refused expression goes unnoticed
  return s.Stream()->AEGP_DisposeStream(stream);
}

A_Err ApplyCopyNullExpressions(RigSuites& s, AEGP_LayerH layer, const char* source_name, const char* effect_name,
                               int k_minus_1) {
  // Same routine as ApplyCopyExpressions, with the null templates.
  return ApplyTemplates(s, layer, kNullTemplates, kNullTemplateCount, source_name, effect_name, k_minus_1);
}

A_Err ApplyCopyExpressions(RigSuites& s, AEGP_LayerH layer, const char* source_name, const char* effect_name,
                           int k_minus_1) {
  return ApplyTemplates(s, layer, kCopyTemplates, kCopyTemplateCount, source_name, effect_name, k_minus_1);
}

} // namespace ripplefold
