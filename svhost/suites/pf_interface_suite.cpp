// "AEGP PF Interface Suite" 1: an effect finds, from its effect_ref, the
// layer it is applied to and a handle to its own instance.
#include "aegp_common.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

constexpr const char* kSuite = kAEGPPFInterfaceSuite;
constexpr int kVersion = kAEGPPFInterfaceSuiteVersion1;
constexpr CallSite kSite = SuiteSite(kSuite, kVersion);

// The instance of the command that effect_ref names, or null.
EffectInstance* InstanceOf(Host& host, PF_ProgPtr effect_ref, const char* fn) {
  // Null comes back both when effect_ref maps to no context and when the context has no instance;
  // every caller turns either case into PF_Err_BAD_CALLBACK_PARAM.
  CommandContext* ctx = host.ContextOf(effect_ref, fn);
  return ctx ? ctx->instance : nullptr;
}

A_Err SV_CALLCONV GetEffectLayer(PF_ProgPtr effect_ref, AEGP_LayerH* layerPH) noexcept {
  return Serve(kSite, "AEGP_GetEffectLayer", [&](HostCall& call) -> A_Err {
    Host& host = call.host();
    EffectInstance* fx = InstanceOf(host, effect_ref, call.fn());
    A_Err err = fx && layerPH ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    // When layerPH is given, it is always written, with null on failure, so the caller never keeps
    // a stale handle.
    if (layerPH) *layerPH = err ? nullptr : LayerHandle(fx->layer);
    // The logged layer id is 0 whenever the call fails.
    return call.Done(err, {{"layer", err ? 0 : fx->layer->id}});
  });
}

// Each successful call makes a new host object that owns an EffectRefObject pointing at the
// instance. It is tagged kEffectHandle, the kind the stream suite checks for. plugin_id is only
// logged.
A_Err SV_CALLCONV GetNewEffectForEffect(AEGP_PluginID plugin_id, PF_ProgPtr effect_ref,
                                        AEGP_EffectRefH* effectPH) noexcept {
  return Serve(kSite, "AEGP_GetNewEffectForEffect", [&](HostCall& call) -> A_Err {
    Host& host = call.host();
    EffectInstance* fx = InstanceOf(host, effect_ref, call.fn());
    A_Err err = fx && effectPH ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    AEGP_EffectRefH handle = nullptr;
    if (!err) {
      auto object = std::make_unique<EffectRefObject>();
      object->instance = fx;
      handle = NewHostObject<AEGP_EffectRefH>(host, std::move(object), kEffectHandle);
    }
    // On failure this is null, because handle was created only on success.
    if (effectPH) *effectPH = handle;
    return call.Done(err, {{"pluginId", plugin_id}, {"effect", HandleArg(handle)}});
  });
}

// The pair forms a layer time of what_time/time_scale, so 30 and 30 make one second, which
// LayerToCompTime maps through the effect's layer.
A_Err SV_CALLCONV ConvertEffectToCompTime(PF_ProgPtr effect_ref, A_long what_time, A_u_long time_scale,
                                          A_Time* comp_timePT) noexcept {
  return Serve(kSite, "AEGP_ConvertEffectToCompTime", [&](HostCall& call) -> A_Err {
    Host& host = call.host();
    EffectInstance* fx = InstanceOf(host, effect_ref, call.fn());
    A_Err err = fx && comp_timePT ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    const A_Time layer_time{what_time, time_scale};
    if (!err) *comp_timePT = LayerToCompTime(*fx->layer, layer_time);
    // On error *comp_timePT is not read, and compTime logs as null.
    return call.Done(err, {{"time", TimeArg(layer_time)}, {"compTime", err ? nullptr : TimeArg(*comp_timePT)}});
  });
}

const AEGP_PFInterfaceSuite1 kTable = {GetEffectLayer, GetNewEffectForEffect, ConvertEffectToCompTime};

} // namespace

void RegisterPFInterfaceSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
