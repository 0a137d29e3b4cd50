// "AEGP Effect Suite" 1: the effects applied to a layer, as handles that the
// caller disposes of.
#include "aegp_common.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kAEGPEffectSuite;
constexpr int kVersion = kAEGPEffectSuiteVersion1;
constexpr CallSite kSite = SuiteSite(kSuite, kVersion);

A_Err GetLayerNumEffects(AEGP_LayerH layerH, A_long* num_effectsPL) noexcept {
  return Serve(kSite, "AEGP_GetLayerNumEffects", [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    A_Err err = layer && num_effectsPL ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) *num_effectsPL = A_long(layer->effects.size());
    return call.Done(err, {{"layer", layer ? layer->id : 0}});
  });
}

A_Err GetLayerEffectByIndex(AEGP_PluginID plugin_id, AEGP_LayerH layerH, A_long index, AEGP_EffectRefH* effectPH) noexcept {
  return Serve(kSite, "AEGP_GetLayerEffectByIndex", [&](HostCall& call) -> A_Err {
    Host& host = call.host();
    Layer* layer = LayerOf(call, layerH);
    A_Err err = layer && effectPH ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err && (index < 0 || size_t(index) >= layer->effects.size())) err = PF_Err_INVALID_INDEX;
    AEGP_EffectRefH handle = nullptr;
    if (!err) {
      auto object = std::make_unique<EffectRefObject>();
      object->instance = layer->effects[size_t(index)].get();
      handle = NewHostObject<AEGP_EffectRefH>(host, std::move(object), kEffectHandle);
    }
    if (effectPH) *effectPH = handle;
    return call.Done(err, {{"pluginId", plugin_id}, {"layer", layer ? layer->id : 0}, {"index", index}, {"effect", HandleArg(handle)}});
  });
}

A_Err GetInstalledKeyFromLayerEffect(AEGP_EffectRefH effectH, AEGP_InstalledEffectKey* keyP) noexcept {
  return Serve(kSite, "AEGP_GetInstalledKeyFromLayerEffect", [&](HostCall& call) -> A_Err {
    auto* effect =
        call.Object<EffectRefObject>(effectH, kEffectHandle);
    A_Err err = effect && keyP ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) *keyP = effect->instance->installedKey;
    return call.Done(err, {{"effect", HandleArg(effectH)}});
  });
}

A_Err DisposeEffect(AEGP_EffectRefH effectH) noexcept {
  return Serve(kSite, "AEGP_DisposeEffect", [&](HostCall& call) -> A_Err {
    const bool ok = call.host().objects().Dispose(effectH, kEffectHandle, call.fn());
    const A_Err err = ok ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    return call.Done(err, {{"effect", HandleArg(effectH)}});
  });
}

const AEGP_EffectSuite1 kTable = {GetLayerNumEffects, GetLayerEffectByIndex, GetInstalledKeyFromLayerEffect,
                                  DisposeEffect};

} // namespace

void RegisterEffectSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
