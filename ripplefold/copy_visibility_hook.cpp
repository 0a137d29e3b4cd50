/*
 * Keeps the video switch of a rig's layers in step with the source layer on each host idle call.
 * FollowActiveComp takes the active layer's composition and ScanComp walks its layers.
 * HasActiveInstance and IsActiveInstance pick each layer carrying this effect with Copy Visibility
 * on. SyncCopyVisibility then reads that layer's switch and FollowIfCopy applies it across the
 * scope found by FindRigScope. Suites come from the basic suite passed as the global refcon,
 * through a fresh HookSuites on each call; exceptions stop at the exported hook.
 */
#include "copy_visibility_hook.h"

#include <cstring>

#include "aegp_client.h"
#include "effect_identity.h"
#include "param_ids.h"
#include "rig/rig_names.h"
#include "rig/rig_scope.h"
#include "suite_acquire.h"

namespace ripplefold {

namespace {

// The suites of the hook, acquired through the basic suite it was given.
class HookSuites {
 public:
  // Each accessor asks the holder for one suite at a fixed version; a suite the host cannot supply
  // throws, and CopyVisibilityIdleHook catches that.
  explicit HookSuites(SPBasicSuite* basic) : suites_(basic) {}
  const AEGP_LayerSuite8* Layer() { return suites_.Get<AEGP_LayerSuite8>(kAEGPLayerSuite, kAEGPLayerSuiteVersion8); }
  const AEGP_EffectSuite1* Effect() {
    return suites_.Get<AEGP_EffectSuite1>(kAEGPEffectSuite, kAEGPEffectSuiteVersion1);
  }
  const AEGP_StreamSuite7* Stream() {
    return suites_.Get<AEGP_StreamSuite7>(kAEGPStreamSuite, kAEGPStreamSuiteVersion7);
  }

 private:
  ScopedSuites suites_;
};

// Whether the effect is this one with Copy Visibility on at layer time 0.
// Each step runs only when the one before it succeeded.
bool IsActiveInstance(HookSuites& s, AEGP_EffectRefH effect) {
  AEGP_InstalledEffectKey key = AEGP_InstalledEffectKey_NONE;
  char match_name[AEGP_MAX_EFFECT_MATCH_NAME_SIZE + 1] = {};
  // A failed host call here returns false rather than an error, so one unreadable effect is
  // treated as inactive and the scan goes on.
  if (s.Effect()->AEGP_GetInstalledKeyFromLayerEffect(effect, &key)) return false;
  if (s.Effect()->AEGP_GetEffectMatchName(key, match_name)) return false;
  if (std::strcmp(match_name, kMatchName) != 0) return false;
  AEGP_StreamRefH stream = nullptr;
  // Parameter IDs equal their indices, so kCopyVisibility (4) names the checkbox stream.
  if (s.Stream()->AEGP_GetNewEffectStreamByIndex(echoPluginId, effect, kCopyVisibility, &stream)) return false;
  bool on = false;
  AEGP_StreamValue2 value{};
  // Zero ticks over a scale of 1 is second 0, read in layer time.
  const A_Time start{0, 1};
  // If the value cannot be read, on stays false, but the stream is still disposed below.
  if (!s.Stream()->AEGP_GetNewStreamValue(echoPluginId, stream, AEGP_LTimeMode_LayerTime, &start, true, &value)) {
    // A checked checkbox reads as 1.0.
    on = value.val.one_d == 1.0;
    s.Stream()->AEGP_DisposeStreamValue(&value);
  }
  s.Stream()->AEGP_DisposeStream(stream);
  return on;
}

// Stops at the first active instance. Each effect handle is disposed before the next is fetched,
// and an error while disposing is returned with *found as already set.
A_Err HasActiveInstance(HookSuites& s, AEGP_LayerH layer, bool* found) {
  *found = false;
  A_long count = 0;
  if (A_Err err = s.Effect()->AEGP_GetLayerNumEffects(layer, &count)) return err;
  for (A_long i = 0; i < count && !*found; ++i) {
    AEGP_EffectRefH effect = nullptr;
    if (A_Err err = s.Effect()->AEGP_GetLayerEffectByIndex(echoPluginId, layer, i, &effect)) return err;
    *found = IsActiveInstance(s, effect);
    if (A_Err err = s.Effect()->AEGP_DisposeEffect(effect)) return err;
  }
  return A_Err(0);
}

// Sets the video switch of one layer of the composition when it is a copy
// (or the master null) of the scope's source. The result of the last host
// call made.
A_Err FollowIfCopy(HookSuites& s, const RigScope& scope, A_long index, bool on) {
  AEGP_LayerH layer = nullptr;
  // A null layer means the index is not part of the rig, and it is skipped without error.
  if (A_Err err = RigLayerAt(s.Layer(), scope, index, false, &layer)) return err;
  if (!layer) return A_Err(0);
  AEGP_LayerFlags flags = 0;
  if (A_Err err = s.Layer()->AEGP_GetLayerFlags(layer, &flags)) return err;
  // A layer whose switch already matches gets no set call, so an idle pass over a synced rig
  // changes nothing.
  if (((flags & AEGP_LayerFlag_VIDEO_ACTIVE) != 0) == on) return A_Err(0);
  return s.Layer()->AEGP_SetLayerFlag(layer, AEGP_LayerFlag_VIDEO_ACTIVE, on);
}

A_Err SyncCopyVisibility(HookSuites& s, AEGP_LayerH source) {
  AEGP_LayerFlags flags = 0;
  if (A_Err err = s.Layer()->AEGP_GetLayerFlags(source, &flags)) return err;
  const bool on = (flags & AEGP_LayerFlag_VIDEO_ACTIVE) != 0;
  RigScope scope;
  A_Err last = FindRigScope(s.Layer(), source, &scope);
  if (last) return last;
  // An error does not stop the loop; only the last index's result is returned, so an earlier
  // failure is hidden when the last call succeeds.
  for (A_long i = 0; i < scope.count; ++i) last = FollowIfCopy(s, scope, i, on);
  return last;
}

A_Err ScanComp(HookSuites& s, AEGP_CompH comp) {
  A_long count = 0;
  if (A_Err err = s.Layer()->AEGP_GetCompNumLayers(comp, &count)) return err;
  for (A_long i = 0; i < count; ++i) {
    AEGP_LayerH layer = nullptr;
    if (A_Err err = s.Layer()->AEGP_GetCompLayerByIndex(comp, i, &layer)) return err;
    bool active = false;
    if (A_Err err = HasActiveInstance(s, layer, &active)) return err;
    if (active)
      if (A_Err err = SyncCopyVisibility(s, layer)) return err;
  }
  return A_Err(0);
}

// With no active layer, comp stays null and nothing is scanned. An error return leaves
// *max_sleepPL as the host passed it.
A_Err FollowActiveComp(AEGP_GlobalRefcon global_refcon, A_long* max_sleepPL) {
  HookSuites s(static_cast<SPBasicSuite*>(global_refcon));
  AEGP_LayerH active = nullptr;
  if (A_Err err = s.Layer()->AEGP_GetActiveLayer(&active)) return err;
  AEGP_CompH comp = nullptr;
  if (active)
    if (A_Err err = s.Layer()->AEGP_GetLayerParentComp(active, &comp)) return err;
  if (comp)
    if (A_Err err = ScanComp(s, comp)) return err;
  *max_sleepPL = kIdleMaxSleepMs;
  return A_Err(0);
}

} // namespace

A_Err SV_CALLCONV CopyVisibilityIdleHook(AEGP_GlobalRefcon global_refcon, AEGP_IdleRefcon /*refcon*/,
                                         A_long* max_sleepPL) noexcept {
  // Any exception, a missing suite included, becomes kIdleHookFailed, with the sleep time still
  // set.
  try {
    return FollowActiveComp(global_refcon, max_sleepPL);
  } catch (...) {
    *max_sleepPL = kIdleMaxSleepMs;
    return kIdleHookFailed;
  }
}

} // namespace ripplefold
