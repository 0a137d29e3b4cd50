// "AEGP Effect Suite" 1: the effects applied to a layer, as handles that the
// caller disposes of.
#include "aegp_common.h"
#include "suites.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kAEGPEffectSuite;
constexpr int kVersion = kAEGPEffectSuiteVersion1;

void Trace(const char* fn, const json& args, A_Err err) {
  CurrentHost()->TraceCall("suite", kSuite, kVersion, fn, args, err);
}

A_Err GetLayerNumEffects(AEGP_LayerH layerH, A_long* num_effectsPL) {
  Layer* layer = LayerOf(*CurrentHost(), layerH, "AEGP_GetLayerNumEffects");
  A_Err err = layer && num_effectsPL ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) *num_effectsPL = A_long(layer->effects.size());
  Trace("AEGP_GetLayerNumEffects", {{"layer", layer ? layer->id : 0}}, err);
  return err;
}

A_Err GetLayerEffectByIndex(AEGP_PluginID plugin_id, AEGP_LayerH layerH, A_long index, AEGP_EffectRefH* effectPH) {
  Host& host = *CurrentHost();
  Layer* layer = LayerOf(host, layerH, "AEGP_GetLayerEffectByIndex");
  A_Err err = layer && effectPH ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err && (index < 0 || size_t(index) >= layer->effects.size())) err = PF_Err_INVALID_INDEX;
  AEGP_EffectRefH handle = nullptr;
  if (!err) {
    auto object = std::make_unique<EffectRefObject>();
    object->instance = layer->effects[size_t(index)].get();
    handle = NewHostObject<AEGP_EffectRefH>(host, std::move(object), kEffectHandle);
  }
  if (effectPH) *effectPH = handle;
  Trace("AEGP_GetLayerEffectByIndex",
        {{"pluginId", plugin_id}, {"layer", layer ? layer->id : 0}, {"index", index}, {"effect", HandleArg(handle)}},
        err);
  return err;
}

A_Err GetInstalledKeyFromLayerEffect(AEGP_EffectRefH effectH, AEGP_InstalledEffectKey* keyP) {
  auto* effect =
      CurrentHost()->objects().Get<EffectRefObject>(effectH, kEffectHandle, "AEGP_GetInstalledKeyFromLayerEffect");
  A_Err err = effect && keyP ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) *keyP = effect->instance->installedKey;
  Trace("AEGP_GetInstalledKeyFromLayerEffect", {{"effect", HandleArg(effectH)}}, err);
  return err;
}

A_Err DisposeEffect(AEGP_EffectRefH effectH) {
  const bool ok = CurrentHost()->objects().Dispose(effectH, kEffectHandle, "AEGP_DisposeEffect");
  const A_Err err = ok ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  Trace("AEGP_DisposeEffect", {{"effect", HandleArg(effectH)}}, err);
  return err;
}

const AEGP_EffectSuite1 kTable = {GetLayerNumEffects, GetLayerEffectByIndex, GetInstalledKeyFromLayerEffect,
                                  DisposeEffect};

} // namespace

void RegisterEffectSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
