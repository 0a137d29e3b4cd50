// "AEGP PF Interface Suite" 1: an effect finds, from its effect_ref, the
// layer it is applied to and a handle to its own instance.
#include "aegp_common.h"
#include "suites.h"

namespace svhost {

namespace {

constexpr const char* kSuite = kAEGPPFInterfaceSuite;
constexpr int kVersion = kAEGPPFInterfaceSuiteVersion1;

// The instance of the command that effect_ref names, or null.
EffectInstance* InstanceOf(Host& host, PF_ProgPtr effect_ref, const char* fn) {
  CommandContext* ctx = host.ContextOf(effect_ref, fn);
  return ctx ? ctx->instance : nullptr;
}

A_Err GetEffectLayer(PF_ProgPtr effect_ref, AEGP_LayerH* layerPH) {
  Host& host = *CurrentHost();
  EffectInstance* fx = InstanceOf(host, effect_ref, "AEGP_GetEffectLayer");
  A_Err err = fx && layerPH ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (layerPH) *layerPH = err ? nullptr : LayerHandle(fx->layer);
  host.TraceCall("suite", kSuite, kVersion, "AEGP_GetEffectLayer", {{"layer", err ? 0 : fx->layer->id}}, err);
  return err;
}

A_Err GetNewEffectForEffect(AEGP_PluginID plugin_id, PF_ProgPtr effect_ref, AEGP_EffectRefH* effectPH) {
  Host& host = *CurrentHost();
  EffectInstance* fx = InstanceOf(host, effect_ref, "AEGP_GetNewEffectForEffect");
  A_Err err = fx && effectPH ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  AEGP_EffectRefH handle = nullptr;
  if (!err) {
    auto object = std::make_unique<EffectRefObject>();
    object->instance = fx;
    handle = NewHostObject<AEGP_EffectRefH>(host, std::move(object), kEffectHandle);
  }
  if (effectPH) *effectPH = handle;
  host.TraceCall("suite", kSuite, kVersion, "AEGP_GetNewEffectForEffect",
                 {{"pluginId", plugin_id}, {"effect", HandleArg(handle)}}, err);
  return err;
}

A_Err ConvertEffectToCompTime(PF_ProgPtr effect_ref, A_long what_time, A_u_long time_scale, A_Time* comp_timePT) {
  Host& host = *CurrentHost();
  EffectInstance* fx = InstanceOf(host, effect_ref, "AEGP_ConvertEffectToCompTime");
  A_Err err = fx && comp_timePT ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  const A_Time layer_time{what_time, time_scale};
  if (!err) *comp_timePT = LayerToCompTime(*fx->layer, layer_time);
  host.TraceCall("suite", kSuite, kVersion, "AEGP_ConvertEffectToCompTime",
                 {{"time", TimeArg(layer_time)}, {"compTime", err ? nullptr : TimeArg(*comp_timePT)}}, err);
  return err;
}

const AEGP_PFInterfaceSuite1 kTable = {GetEffectLayer, GetNewEffectForEffect, ConvertEffectToCompTime};

} // namespace

void RegisterPFInterfaceSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
