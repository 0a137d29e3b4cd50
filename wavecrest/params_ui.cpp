// Enabling and disabling parameters as values change. The look is recomputed
// from scratch on every update, so it follows undo, redo and project load
// without stored state.
#include "params.h"

#include "suite_acquire.h"
#include "param_ids.h"
#include "pf_suites.h"
#include "sequence_data.h"

namespace wavecrest {

namespace {

// What UpdateRange needs of one range: its Active checkbox and the Falloff and Output Preset popup
// values.
struct RangeState {
  bool active;
  int falloff;
  int preset;
};

RangeState ReadRange(PF_ParamDef* params[], int r) {
  return RangeState{params[RangeParam(r, kRange1Active)]->u.bd.value != 0,
                    params[RangeParam(r, kRange1Falloff)]->u.pd.value,
                    params[RangeParam(r, kRange1OutputPreset)]->u.pd.value};
}

void SetEnabled(const PF_ParamUtilsSuite2* suite, PF_InData* in_data, PF_ParamDef* params[], int index, bool enabled) {
  // The update works on a copy, so the definition in params is left untouched; ui_flags is
  // assigned outright, dropping any other UI flag on the copy.
  PF_ParamDef copy = *params[index];
  copy.ui_flags = enabled ? 0 : PF_PUI_DISABLED;
  suite->PF_UpdateParamUI(in_data->effect_ref, index, &copy);
}

void UpdateRange(const PF_ParamUtilsSuite2* suite, PF_InData* in_data, PF_ParamDef* params[], int r) {
  const RangeState s = ReadRange(params, r);
  // Falloff Time only matters for Linear and Exponential falloff, e.g. falloff 2 enables it on an
  // active range, while Instant (1) and None (4) disable it.
  const bool timed = s.active && s.falloff != kFalloffInstant && s.falloff != kFalloffNone;
  // Min and Max are editable only for the Custom preset of an active range.
  const bool custom = s.active && s.preset == kPresetCustom;
  const struct {
    ParamIndex index;
    bool enabled;
  } order[] = {
      {kRange1CornerA, s.active},  {kRange1CornerB, s.active}, {kRange1Type, s.active}, {kRange1Falloff, s.active},
      {kRange1FalloffTime, timed}, {kRange1Min, custom},       {kRange1Max, custom},    {kRange1OutputPreset, s.active},
  };
  // RangeParam shifts each range-1 index to range r, e.g. r = 2 turns kRange1Min (19) into 43.
  for (const auto& item : order) SetEnabled(suite, in_data, params, RangeParam(r, item.index), item.enabled);
}

} // namespace

void UpdateParamsUI(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[]) {
  bool any_active = false;
  // The || short-circuits, so ranges after the first active one are not read.
  for (int r = 0; r < kRangeCount; ++r) any_active = any_active || ReadRange(params, r).active;
  const bool use_comp_fps = params[kUseCompFps]->u.bd.value != 0;

  {
    SequenceDataLock<SpectrumSequenceData> lock(in_data);
    // Without a record nothing is stored; the block scope releases the lock before the suite is
    // acquired.
    if (SpectrumSequenceData* data = lock.Get()) data->applyState = any_active ? kApplyNormal : kApplyDisabled;
  }

  const void* table = nullptr;
  // If the suite cannot be acquired, no parameter is updated and no UI refresh is requested,
  // though the apply state above is already set.
  if (AcquireSuiteOnce(in_data, out_data, kPFParamUtilsSuite, kPFParamUtilsSuiteVersion2, "Failed to acquire suite.",
                       &table) != PF_Err_NONE)
    return;
  const auto* suite = static_cast<const PF_ParamUtilsSuite2*>(table);
  for (int r = 0; r < kRangeCount; ++r) UpdateRange(suite, in_data, params, r);
  SetEnabled(suite, in_data, params, kKeyframesPerSecond, !use_comp_fps);
  out_data->out_flags |= PF_OutFlag_REFRESH_UI;
  ReleaseSuiteOnce(in_data, out_data, kPFParamUtilsSuite, kPFParamUtilsSuiteVersion2, "Failed to release suite.");
}

} // namespace wavecrest
