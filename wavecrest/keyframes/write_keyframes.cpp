#include "keyframes/write_keyframes.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "aegp_suites.h"
#include "keyframes/run_settings.h"
#include "pf_suites.h"
#include "suite_acquire.h"

namespace wavecrest {

namespace {

// Plug-in ID an effect passes for itself.
constexpr AEGP_PluginID kEffectPluginId = 0;

// The suites of a run, acquired once in the order of their first use and
// held to its end. Acquiring them all before any handle exists means a
// missing suite ends the run before anything needs disposing.
struct RunSuites {
  explicit RunSuites(ScopedSuites& s)
      : pfInterface(s.Get<AEGP_PFInterfaceSuite1>(kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1)),
        layer(s.Get<AEGP_LayerSuite5>(kAEGPLayerSuite, kAEGPLayerSuiteVersion5)),
        comp(s.Get<AEGP_CompSuite4>(kAEGPCompSuite, kAEGPCompSuiteVersion4)),
        stream(s.Get<AEGP_StreamSuite7>(kAEGPStreamSuite, kAEGPStreamSuiteVersion7)),
        keyframe(s.Get<AEGP_KeyframeSuite4>(kAEGPKeyframeSuite, kAEGPKeyframeSuiteVersion4)),
        info(s.Get<PF_AdvAppSuite1>(kPFAdvAppSuite, kPFAdvAppSuiteVersion1)),
        effect(s.Get<AEGP_EffectSuite1>(kAEGPEffectSuite, kAEGPEffectSuiteVersion1)) {}

  const AEGP_PFInterfaceSuite1* pfInterface;
  const AEGP_LayerSuite5* layer;
  const AEGP_CompSuite4* comp;
  const AEGP_StreamSuite7* stream;
  const AEGP_KeyframeSuite4* keyframe;
  const PF_AdvAppSuite1* info;
  const AEGP_EffectSuite1* effect;
};

// What a run holds from the host. A handle stays null unless the call that
// makes it succeeded, so only valid handles are ever passed back.
struct RunHandles {
  AEGP_EffectRefH effect = nullptr;
  AEGP_StreamRefH stream[kRangeCount] = {};
  AEGP_AddKeyframesInfoH batch[kRangeCount] = {};
};

// The work area as layer times: start and end (start + duration, in the
// duration's scale). Any failure is the host's error, with nothing written.
PF_Err WorkAreaInLayerTime(const RunSuites& suites, PF_InData* in_data, A_Time* layer_start, A_Time* layer_end) {
  AEGP_LayerH layer = nullptr;
  AEGP_CompH comp = nullptr;
  A_Time start{}, duration{};
  PF_Err err = suites.pfInterface->AEGP_GetEffectLayer(in_data->effect_ref, &layer);
  if (!err) err = suites.layer->AEGP_GetLayerParentComp(layer, &comp);
  if (!err) err = suites.comp->AEGP_GetCompWorkAreaStart(comp, &start);
  if (!err) err = suites.comp->AEGP_GetCompWorkAreaDuration(comp, &duration);
  const A_Time end{start.value + duration.value, duration.scale};
  if (!err) err = suites.layer->AEGP_ConvertCompToLayerTime(layer, &start, layer_start);
  if (!err) err = suites.layer->AEGP_ConvertCompToLayerTime(layer, &end, layer_end);
  return err;
}

// The effect handle, then each active range's Output stream, then a batch on
// each stream. Returns the last result of these calls; what failed stays null.
PF_Err OpenOutputs(const RunSuites& suites, PF_InData* in_data, const RunSettings& settings, RunHandles& h) {
  PF_Err result = suites.pfInterface->AEGP_GetNewEffectForEffect(kEffectPluginId, in_data->effect_ref, &h.effect);
  if (result) h.effect = nullptr;
  for (int r = 0; r < kRangeCount; ++r) {
    if (!settings.ranges[r].active || !h.effect) continue;
    const PF_Err err = suites.stream->AEGP_GetNewEffectStreamByIndex(kEffectPluginId, h.effect,
                                                                     RangeParam(r, kRange1Output), &h.stream[r]);
    if (err) {
      h.stream[r] = nullptr;
      result = err;
    }
  }
  for (int r = 0; r < kRangeCount; ++r) {
    if (!h.stream[r]) continue;
    const PF_Err err = suites.keyframe->AEGP_StartAddKeyframes(h.stream[r], &h.batch[r]);
    if (err) {
      h.batch[r] = nullptr;
      result = err;
    }
  }
  return result;
}

// Commits every batch, then disposes of the streams and the effect handle.
void CloseOutputs(const RunSuites& suites, RunHandles& h) {
  for (AEGP_AddKeyframesInfoH batch : h.batch)
    if (batch) suites.keyframe->AEGP_EndAddKeyframes(true, batch);
  for (AEGP_StreamRefH stream : h.stream)
    if (stream) suites.stream->AEGP_DisposeStream(stream);
  if (h.effect) suites.effect->AEGP_DisposeEffect(h.effect);
}

void ShowProgress(const RunSuites& suites, PF_InData* in_data, const Progress& p) {
  A_char text[32];
  in_data->utils->ansi.sprintf(text, "(%d/%d)", p.current, p.total);
  suites.info->PF_InfoDrawText(text, nullptr);
}

// One keyframe time: measure, shape, and add a keyframe on each open batch.
// Failures here are not the run's: the step's keyframe is simply missing.
void WriteStep(const RunSuites& suites, PF_InData* in_data, PF_ParamDef* params[], const RunSettings& settings,
               const RunHandles& h, A_long t, double prev[kRangeCount]) {
  double levels[kBandCount];
  std::copy(std::begin(settings.requestMask), std::end(settings.requestMask), levels);
  AnalyzeSpectrum(in_data, params, t, A_u_long(settings.ticksPerSecond), levels);
  const RangeValues measured = MeasureRanges(params, levels, in_data->width, in_data->height);
  const StepOutputs out = ShapeStep(settings, measured, prev);
  const A_Time time{t, A_u_long(settings.ticksPerSecond)};
  for (int r = 0; r < kRangeCount; ++r) {
    if (!h.batch[r]) continue;
    AEGP_KeyframeIndex index = 0;
    if (suites.keyframe->AEGP_AddKeyframes(h.batch[r], AEGP_LTimeMode_LayerTime, &time, &index)) continue;
    AEGP_StreamValue2 value{};
    value.streamH = h.stream[r];
    value.val.one_d = out.value[r];
    suites.keyframe->AEGP_SetAddKeyframe(h.batch[r], index, &value);
  }
}

// The run's error text, shown to the user; nothing is written.
void ReportTicksOutOfRange(PF_InData* in_data, PF_OutData* out_data) {
  out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
  in_data->utils->ansi.sprintf(out_data->return_msg,
                               "Apply: the work area lies too far into the layer for this many keyframes a "
                               "second; no keyframes were written.");
}

PF_Err Run(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], RunSettings& settings) {
  ScopedSuites scoped(in_data->pica_basicP);
  const RunSuites suites(scoped);

  A_Time layer_start{}, layer_end{};
  if (const PF_Err err = WorkAreaInLayerTime(suites, in_data, &layer_start, &layer_end)) return err;
  if (!TicksFit(layer_start, layer_end, settings)) {
    ReportTicksOutOfRange(in_data, out_data);
    return PF_Err_NONE;
  }
  const TickSpan span = TicksOf(layer_start, layer_end, settings.ticksPerSecond);
  ComputeFalloffFactors(settings, in_data->utils->ansi.pow);

  RunHandles handles;
  const PF_Err result = OpenOutputs(suites, in_data, settings, handles);
  double prev[kRangeCount] = {0.0, 0.0, 0.0};
  // Counted in 64 bits so that the step past a span ending near the top of
  // the 32-bit range cannot overflow; every t inside the span fits an A_long.
  for (int64_t t = span.start; t < span.end; t += settings.step) {
    ShowProgress(suites, in_data, ProgressAt(A_long(t), span, settings.step));
    WriteStep(suites, in_data, params, settings, handles, A_long(t), prev);
  }
  CloseOutputs(suites, handles);
  return result;
}

// A rate without a time base: the run is refused with the reason in the
// effect's error text, before anything is acquired or written.
PF_Err RefuseRate(PF_InData* in_data, PF_OutData* out_data, const RunSettings& settings) {
  if (settings.useCompFps) {
    in_data->utils->ansi.sprintf(out_data->return_msg,
                                 "No keyframes written: the composition's frame rate (%u/%d) gives no keyframe "
                                 "step.",
                                 in_data->time_scale, in_data->time_step);
  } else {
    in_data->utils->ansi.sprintf(
        out_data->return_msg, "No keyframes written: %g keyframes per second gives no keyframe step.", settings.rate);
  }
  out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
  return PF_Err_BAD_CALLBACK_PARAM;
}

} // namespace

PF_Err WriteKeyframes(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[]) {
  RunSettings settings =
      ReadRunSettings(params, in_data->time_scale, in_data->time_step, in_data->width, in_data->height);
  if (!settings.AnyActive()) return PF_Err_NONE;
  if (!settings.HasTimeBase()) return RefuseRate(in_data, out_data, settings);
  // A suite the host cannot supply raises PF_Err_BAD_CALLBACK_PARAM, which is
  // not caught here: it ends the whole command with that error.
  return Run(in_data, out_data, params, settings);
}

} // namespace wavecrest
